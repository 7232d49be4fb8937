#include "screen/field.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "screen/beep.h"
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

// A key that types a character: printable ASCII, a letter or symbol of code page 437, or a
// character that code page 437 cannot hold (refused by every field, with the beep).
bool IsCharacterKey(KeyCode key) {
  return (key >= 32 && key <= 126) || IsTypedCp437Letter(key) || key == key::kUnheld;
}

CharSet MakeTextKeys() {
  CharSet set = MakeCharSet(32, 127);
  for (int c = 128; c < 256; ++c) {
    if (IsTypedCp437Letter(static_cast<std::uint8_t>(c))) set.set(static_cast<std::size_t>(c));
  }
  return set;
}

// Where a field stands: the console window's column and row of its first character, and its
// length.
struct FieldPlace {
  int Column = 0;
  int Row = 0;
  int MaxLength = 0;
};

// Writes the state's text followed by blanks to the field's length, in the current colours, and
// leaves the cursor at the state's offset.
void DrawField(const FieldPlace& place, const FieldState& state) {
  platform::ScreenBuffer& screen = Screen();
  screen.GotoXY(place.Column, place.Row);
  screen.Write(state.Text);
  screen.Write(Blanks(place.MaxLength - static_cast<int>(state.Text.size())));
  screen.GotoXY(place.Column + static_cast<int>(state.Offset), place.Row);
}

}  // namespace

const CharSet kFieldExitKeys = MakeExitKeys();
const CharSet kTextKeys = MakeTextKeys();
const CharSet kDigitKeys = MakeCharSet('0', '9');
const CharSet kDateKeys = MakeCharSet('0', '9') | MakeCharSet('*', '*');

FieldStep EditKey(FieldState state, KeyCode key, const FieldRules& rules) {
  const bool first_key = state.FirstKey;
  state.FirstKey = false;
  std::string& text = state.Text;
  std::size_t& offset = state.Offset;
  const KeyCode upper = UpperKey(key);
  if (rules.ExitKeys->test(upper)) {
    offset = text.size();
    return {state, FieldOutcome::kExit, upper};
  }
  if (IsCharacterKey(key)) {
    if (offset >= rules.MaxLength || !rules.Allowed->test(key)) {
      return {state, FieldOutcome::kRefused};
    }
    if (first_key) text.erase(0, rules.MaxLength);
    if (text.size() == rules.MaxLength) text.pop_back();
    text.insert(offset, 1, static_cast<char>(key));
    ++offset;
    return {state, FieldOutcome::kKept};
  }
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
      if (offset < text.size()) text.erase(offset, 1);
      break;
    case key::kBackspace:
      if (offset > 0) text.erase(--offset, 1);
      break;
    case key::kCtrlY:
      if (offset < text.size()) text.erase(offset);
      return {state, FieldOutcome::kCutToEnd};
    default:
      break;
  }
  return {state, FieldOutcome::kKept};
}

void EditField(std::string& text, int max_length, int column, int row, const CharSet& allowed,
               const CharSet& exit_keys, KeyCode& exit_key) {
  const FieldPlace place{column, row, max_length};
  const FieldRules rules{static_cast<std::size_t>(std::max(max_length, 0)), &allowed, &exit_keys};
  FieldStep step{FieldState{text}};
  DrawField(place, step.State);
  do {
    step = EditKey(std::move(step.State), GetKey(), rules);
    if (step.Outcome == FieldOutcome::kRefused) Beep();
    DrawField(place, step.State);
    if (step.Outcome == FieldOutcome::kCutToEnd) {
      // Ctrl-Y blanks the cell after the field too, where the cursor can stand.
      Screen().GotoXY(column + max_length, row);
      Screen().Write(" ");
      Screen().GotoXY(column + static_cast<int>(step.State.Offset), row);
    }
  } while (step.Outcome != FieldOutcome::kExit);
  Screen().GotoXY(column + max_length, row);
  text = std::move(step.State.Text);
  exit_key = step.ExitKey;
}

}  // namespace kinfolio
