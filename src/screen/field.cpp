#include "screen/field.h"

#include <algorithm>
#include <cstddef>

#include "screen/window.h"
#include "text/cp437.h"
#include "text/text.h"

namespace kinfolio {

CharSet MakeCharSet(int first, int last) {
  CharSet set;
  for (int c = std::max(first, 0); c <= std::min(last, 255); ++c)
    set.set(static_cast<std::size_t>(c));
  return set;
}

namespace {

CharSet MakeExitKeys() {
  CharSet set;
  for (const KeyCode code : {key::kCtrlE, key::kTab, key::kEnter, key::kCtrlX, key::kEsc, key::kF2,
                             key::kUp, key::kDown}) {
    set.set(code);
  }
  return set;
}

// A key that types a character: printable ASCII, or a letter or symbol of code page 437.
bool IsCharacterKey(KeyCode key) {
  return (key >= 32 && key <= 126) || IsTypedCp437Letter(key);
}

CharSet MakeTextKeys() {
  CharSet set = MakeCharSet(32, 127);
  for (int c = 128; c < 256; ++c) {
    if (IsTypedCp437Letter(static_cast<std::uint8_t>(c))) set.set(static_cast<std::size_t>(c));
  }
  return set;
}

}  // namespace

const CharSet FieldExitKeys = MakeExitKeys();
const CharSet TextKeys = MakeTextKeys();
const CharSet DigitKeys = MakeCharSet('0', '9');
const CharSet DateKeys = MakeCharSet('0', '9') | MakeCharSet('*', '*');

void EditField(std::string& text, int max_length, int column, int row, const CharSet& allowed,
               const CharSet& exit_keys, KeyCode& exit_key) {
  platform::ScreenBuffer& screen = Screen();
  const auto max = static_cast<std::size_t>(std::max(max_length, 0));
  screen.GotoXY(column, row);
  screen.Write(text);
  std::size_t offset = 0;
  bool first_key = true;
  KeyCode upper = 0;

  do {
    screen.GotoXY(column + static_cast<int>(offset), row);
    const KeyCode key = GetKey();
    upper = UpperKey(key);
    if (exit_keys.test(upper)) {
      // The exit key leaves the text as it is.
    } else if (key == key::kNone) {
      Beep();
    } else if (IsCharacterKey(key)) {
      if (offset < max && allowed.test(key)) {
        if (first_key) {
          screen.GotoXY(column, row);
          screen.Write(Blanks(max_length));
          text.erase(0, max);
          screen.GotoXY(column, row);
        }
        if (text.size() == max) text.pop_back();
        text.insert(offset, 1, static_cast<char>(key));
        screen.Write(std::string_view(text).substr(offset));
        ++offset;
      } else {
        Beep();
      }
    } else {
      switch (key) {
        case key::kCtrlS:
        case key::kLeft:
          if (offset > 0) --offset;
          break;
        case key::kCtrlD:
        case key::kRight:
          if (offset < text.size()) ++offset;
          break;
        case key::kCtrlA:
        case key::kHome:
          offset = 0;
          break;
        case key::kCtrlF:
        case key::kEnd:
          offset = text.size();
          break;
        case key::kCtrlG:
        case key::kDel:
          if (offset < text.size()) {
            text.erase(offset, 1);
            screen.Write(std::string_view(text).substr(offset));
            screen.Write(" ");
          }
          break;
        case key::kBackspace:
          if (offset > 0) {
            text.erase(offset - 1, 1);
            screen.Write("\b");
            screen.Write(std::string_view(text).substr(offset - 1));
            screen.Write(" ");
            --offset;
          }
          break;
        case key::kCtrlY:
          screen.Write(Blanks(max_length - static_cast<int>(offset) + 1));
          if (offset < text.size()) text.erase(offset);
          break;
        default:
          break;
      }
    }
    first_key = false;
  } while (!exit_keys.test(upper));

  offset = text.size();
  screen.GotoXY(column + static_cast<int>(offset), row);
  screen.Write(Blanks(max_length - static_cast<int>(offset)));
  exit_key = upper;
}

}  // namespace kinfolio
