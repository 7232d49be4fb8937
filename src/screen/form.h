#pragma once
// Forms: labelled fields in a window, each edited in its box by the field editor, with the keys
// that move between them and the key help they share.

#include <cstdint>
#include <string>
#include <string_view>

#include "screen/field.h"
#include "screen/keys.h"
#include "screen/window.h"

namespace kinfolio {

// Where one field of a form stands in the form's window: the column and row of its first
// character and its length. Its box is one cell wider on both sides; its label ends just before
// the box.
struct FormBox {
  std::uint8_t Column = 0;
  std::uint8_t Row = 0;
  std::uint8_t Length = 0;
  std::string_view Label;
};

// The colours of the boxes: black on light grey.
inline constexpr int kBoxForeground = 0;
inline constexpr int kBoxBackground = 15;

// The segments of the key help that every form shows: Enter for the next field, the arrows up and
// down, and the cursor keys.
inline constexpr std::string_view kNextFieldHelp = "     \x02\x11\xC4\xD9\x05-Next Field";
inline constexpr std::string_view kUpDownHelp = "   \x02\x19\x05-Next  \x02\x18\x05-Previous";
inline constexpr std::string_view kCursorHelp =
    "     \x02\x1B\x05-Cursor Left    \x02\x1A\x05-Cursor Right";

// The fields of one form, as the form runner sees them.
class FormFields {
 public:
  virtual ~FormFields() = default;
  virtual const FormBox& Box(int field) const = 0;
  // The characters the field takes.
  virtual const CharSet& Allowed(int field) const = 0;
  // The text a visit to the field starts from.
  virtual std::string Text(int field) const = 0;
  // Takes the text the field was left with. False refuses it (the form has said why): the field
  // is edited again from Text, and the key that left it is not acted on.
  virtual bool Take(int field, std::string text) = 0;
};

// Writes the field's label in the window's colours, then its empty box; the window is selected
// and its colours are current again after.
void DrawFormLabel(const FormBox& box, const TextWindow& window);
// Blanks the field's box in the box colours and writes `text` in it; the form's window is
// selected.
void ShowInBox(const FormBox& box, std::string_view text);
// Lets the user edit fields first..last of a form in `window`, from `start`, until a field is
// left with F2 or Esc, and returns that key. Every visit blanks the field's box before its text is
// written again. The form's window stays selected, in the box colours.
KeyCode RunForm(FormFields& fields, const TextWindow& window, int start, int first, int last);

}  // namespace kinfolio
