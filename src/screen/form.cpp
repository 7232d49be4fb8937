#include "screen/form.h"

#include <utility>

#include "text/text.h"

namespace kinfolio {

namespace {

// Leaves the cursor at the field's first cell.
void BlankBox(const FormBox& box) {
  Screen().GotoXY(box.Column - 1, box.Row);
  Screen().Write(Blanks(box.Length + 2));
  Screen().GotoXY(box.Column, box.Row);
}

// The field after `field` for the key that left it: Tab, Enter, Ctrl-X and Down go to the next,
// Up and Ctrl-E to the previous, wrapping within first..last; every other key stays.
int NextField(int field, KeyCode key, int first, int last) {
  switch (key) {
    case key::kTab:
    case key::kEnter:
    case key::kCtrlX:
    case key::kDown:
      return field == last ? first : field + 1;
    case key::kUp:
    case key::kCtrlE:
      return field == first ? last : field - 1;
    default:
      return field;
  }
}

}  // namespace

void DrawFormLabel(const FormBox& box, const TextWindow& window) {
  platform::ScreenBuffer& screen = Screen();
  screen.GotoXY(box.Column - static_cast<int>(box.Label.size() + 1), box.Row);
  screen.Write(box.Label);
  SetColours(kBoxForeground, kBoxBackground);
  screen.Write(Blanks(box.Length + 2));
  UseWindowColours(window);
}

void ShowInBox(const FormBox& box, std::string_view text) {
  SetColours(kBoxForeground, kBoxBackground);
  BlankBox(box);
  Screen().Write(text);
}

KeyCode RunForm(FormFields& fields, const TextWindow& window, int start, int first, int last) {
  SelectWindow(window);
  int field = start;
  KeyCode key = 0;
  do {
    const FormBox& box = fields.Box(field);
    for (;;) {
      std::string text = fields.Text(field);
      SetColours(kBoxForeground, kBoxBackground);
      BlankBox(box);
      EditField(text, box.Length, box.Column, box.Row, fields.Allowed(field), kFieldExitKeys, key);
      if (fields.Take(field, std::move(text))) break;
    }
    field = NextField(field, key, first, last);
  } while (key != key::kF2 && key != key::kEsc);
  return key;
}

}  // namespace kinfolio
