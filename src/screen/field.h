#pragma once
// The one-line field editor.

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>

#include "screen/keys.h"

namespace kinfolio {

using CharSet = std::bitset<256>;

// The codes first..last, clipped to 0..255.
CharSet MakeCharSet(int first, int last);

// Ctrl-E, Tab, Enter, Ctrl-X, Esc, F2, Up, Down.
extern const CharSet kFieldExitKeys;
extern const CharSet kTextKeys;   // 32..127, and the CP437 letters and symbols 128..175, 224..254
extern const CharSet kDigitKeys;  // 0..9
extern const CharSet kDateKeys;   // * and 0..9

// One visit to a field: its text and the cursor in it.
struct FieldState {
  std::string Text;
  std::size_t Offset = 0;  // characters left of the cursor, 0..Text.size()
  bool FirstKey = true;    // until the first key of the visit has been handled
  friend bool operator==(const FieldState&, const FieldState&) = default;
};

// What a field takes.
struct FieldRules {
  std::size_t MaxLength = 0;          // most characters the field holds
  const CharSet* Allowed = nullptr;   // characters that may be typed into it
  const CharSet* ExitKeys = nullptr;  // keys that end the edit, compared upper-cased
};

enum class FieldOutcome : std::uint8_t {
  kKept,      // the key was taken, or meant nothing here
  kRefused,   // a character the field does not take here: the caller beeps
  kCutToEnd,  // Ctrl-Y: the rest of the field and the cell after it are blanked
  kExit,      // the key ends the edit; the text is as it was before it
};

struct FieldStep {
  FieldState State;
  FieldOutcome Outcome = FieldOutcome::kKept;
  KeyCode ExitKey = 0;  // the upper-cased key, when the outcome is kExit
};

// The editor's answer to one key. The very first key of a visit, when it is a character the field
// takes, replaces the whole text; any other first key makes the visit an edit of the old text.
// Typing always inserts; into a full field it drops the last character to make room. An exit
// key leaves the cursor after the text.
FieldStep EditKey(FieldState state, KeyCode key, const FieldRules& rules);

// Edits `text` in place at (column, row) of the console window, in the current colours, until
// a key of `exit_keys` (compared upper-cased) is pressed; that key comes back in `exit_key`. The
// field then shows the text followed by blanks, and the cursor stands after its last cell.
void EditField(std::string& text, int max_length, int column, int row, const CharSet& allowed,
               const CharSet& exit_keys, KeyCode& exit_key);

}  // namespace kinfolio
