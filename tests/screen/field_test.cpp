/*
 * Checks the one-line field editor at two levels. EditField runs whole key scripts against a fake
 * screen, keyboard and speaker, and the outcome is read back as text, cells, cursor, beeps and
 * exit key. EditKey answers a single key from a state and the rules, with no devices involved. The
 * scripted runs depend on an order: the row is refilled, the colours are set and the keys are
 * queued before the editor starts to read. Several rules appear in both tables, so a change of
 * editing behaviour can touch both.
 */
#include "screen/field.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_decode.h"
#include "screen/window.h"
#include "support/fakes.h"
#include "support/recording_keyboard.h"
#include "support/screen_dump.h"

namespace kinfolio {
namespace {

using testing::CellsText;
using testing::Key;
using testing::KeyStep;

constexpr int kColumn = 10;
constexpr int kRow = 5;
// A dot in 0x5A, while the editor is expected to write in 0x70, so a touched cell shows in its
// character or its attribute.
constexpr platform::Cell kFill{'.', 0x5A};

// The key bytes of a typed character that code page 437 cannot hold (€), and of Alt-Q.
constexpr char kUnheldBytes[] = {0, static_cast<char>(platform::kUnheldCharacter.scan)};
// The length is given because the first byte is zero; a view built from the pointer alone would
// stop there and be empty.
constexpr std::string_view kUnheld(kUnheldBytes, 2);
// Folded like a named key, scan code 0x10 would become 128 + 16 = 144, the letter É, and would be
// typed into a text field.
constexpr std::string_view kAltQ("\0\x10", 2);

// Holds only the capital. Exit keys are compared upper-cased, so a typed 'q' still matches and is
// reported as 'Q'.
CharSet QuitKeys() {
  CharSet set;
  set.set('Q');
  return set;
}

class FieldTest : public testing::FakeSystemTest {
 protected:
  // Runs one edit on a row of dots in the highlight colours.
  KeyCode Edit(std::string& text, int max_length, const CharSet& allowed, const CharSet& exits,
               const std::vector<KeyStep>& keys) {
    // The whole row is refilled on each call, so leftovers of an earlier case cannot pass for
    // output of this one, and the cells beside the field have a known content.
    for (int column = 1; column <= platform::kScreenColumns; ++column)
      sys.screen.At(column, kRow) = kFill;
    // Text colour 0 on background 15. The field is expected in 0x70, so the top bit of the
    // background does not reach the attribute.
    SetColours(0, 15);
    // The script is queued in full first, because EditField reads until it gets an exit key; every
    // script must therefore end in one.
    for (const KeyStep& step : keys) sys.keyboard.Script({step});
    KeyCode exit_key = 0;
    EditField(text, max_length, kColumn, kRow, allowed, exits, exit_key);
    return exit_key;
  }
};

// Worked example, "full field drops its last": Right moves to offset 1 and ends the first-key
// state, 9 goes in before the 2 and makes 1923, and the cut to three characters leaves 192 with
// the cursor at 2.
TEST_F(FieldTest, KeyScripts) {
  const CharSet quit_keys = QuitKeys();
  const struct {
    const char* name;
    std::string text;
    int max;
    // The sets are held by reference and must outlive the table, so quit_keys is a named local
    // declared before it.
    const CharSet& allowed;
    const CharSet& exits;
    std::vector<KeyStep> keys;
    std::string edited;
    int offset;         // cursor offset when the exit key was read
    // One character longer than max. A closing dot means the cell after the field was left alone;
    // the two Ctrl-Y cases expect a blank there, because the cut clears one cell further.
    std::string cells;  // the field and the cell after it
    KeyCode exit_key;
    // A refused character costs one beep, while a key without a meaning in the field is silent: x
    // counts one, F1 and PgUp count nothing.
    int beeps;
  } cases[] = {
      // clang-format off
      {"first key replaces", "123", 3, kDigitKeys, kFieldExitKeys, {"4", Key::Enter}, "4", 1, "4  .", 13, 0},
      {"full field drops its last", "123", 3, kDigitKeys, kFieldExitKeys, {Key::Right, "9", Key::Enter}, "192", 2, "192.", 13, 0},
      {"no typing at the maximum", "123", 3, kDigitKeys, kFieldExitKeys, {Key::End, "5", "6", Key::Enter}, "123", 3, "123.", 13, 2},
      {"Del at the end", "123", 3, kDigitKeys, kFieldExitKeys, {Key::End, Key::Del, Key::Enter}, "123", 3, "123.", 13, 0},
      {"Del in the middle", "123", 3, kDigitKeys, kFieldExitKeys, {Key::Right, Key::Del, Key::Enter}, "13", 1, "13 .", 13, 0},
      {"Ctrl-G at the start", "123", 3, kDigitKeys, kFieldExitKeys, {Key::CtrlG, Key::CtrlG, Key::Enter}, "3", 0, "3  .", 13, 0},
      {"Backspace at the start", "123", 3, kDigitKeys, kFieldExitKeys, {Key::Backspace, "4", Key::Enter}, "412", 1, "412.", 13, 0},
      {"Backspace at the end", "123", 3, kDigitKeys, kFieldExitKeys, {Key::End, Key::Backspace, Key::Backspace, Key::Enter}, "1", 1, "1  .", 13, 0},
      {"Ctrl-Y at the start", "123", 3, kDigitKeys, kFieldExitKeys, {Key::CtrlY, Key::Enter}, "", 0, "    ", 13, 0},
      {"Ctrl-Y in the middle", "123", 3, kDigitKeys, kFieldExitKeys, {Key::CtrlD, Key::CtrlY, Key::Enter}, "1", 1, "1   ", 13, 0},
      {"refused first key ends the replacement", "123", 3, kDigitKeys, kFieldExitKeys, {"x", "4", Key::Enter}, "412", 1, "412.", 13, 1},
      {"any first key ends the replacement", "123", 3, kDigitKeys, kFieldExitKeys, {Key::F1, Key::PgUp, "\xB0", "4", Key::Enter}, "412", 1, "412.", 13, 0},
      {"Home and End only move", "123", 3, kDigitKeys, kFieldExitKeys, {Key::End, Key::Home, Key::CtrlF, Key::CtrlA, Key::Enter}, "123", 0, "123.", 13, 0},
      {"left and right stop at the ends", "123", 3, kDigitKeys, kFieldExitKeys, {Key::Left, Key::CtrlS, Key::CtrlF, Key::Right, Key::CtrlD, Key::Enter}, "123", 3, "123.", 13, 0},
      {"Ctrl-S then insert", "123", 3, kDigitKeys, kFieldExitKeys, {Key::CtrlF, Key::CtrlS, "7", Key::Enter}, "127", 3, "127.", 13, 0},
      {"insert into a short field", "ab", 5, kTextKeys, kFieldExitKeys, {Key::End, "c", Key::Left, Key::Left, "X", Key::Enter}, "aXbc", 2, "aXbc .", 13, 0},
      {"case is kept", "XYZ", 5, kTextKeys, kFieldExitKeys, {"a", "B", Key::Tab}, "aB", 2, "aB   .", 9, 0},
      {"CP437 letters are typed", "", 10, kTextKeys, kFieldExitKeys, {"M\x81ller", Key::Home, "\x90", Key::End, " \xE1", Key::Enter}, "\x90M\x81ller \xE1", 9, "ÉMüller ß .", 13, 0},
      {"a character CP437 cannot hold beeps, Alt-Q is ignored", "Zo", 5, kTextKeys, kFieldExitKeys, {Key::End, kUnheld, "rn", kAltQ, Key::Enter}, "Zorn", 4, "Zorn .", 13, 1},
      {"the ends of the CP437 letters", "", 6, kTextKeys, kFieldExitKeys, {"\x80\xAF\xB0\xDF\xE0\xFE\xFF", Key::Enter}, "\x80\xAF\xE0\xFE", 4, "Ç»α■  .", 13, 1},
      {"letters are refused in a digit field", "12", 3, kDigitKeys, kFieldExitKeys, {"\x82", "\xE1", "3", Key::Enter}, "312", 1, "312.", 13, 2},
      {"date wildcard", "12", 2, kDateKeys, kFieldExitKeys, {"*", "a", Key::Down}, "*", 1, "* .", 208, 1},
      {"exit key upper-cased", "abc", 5, kTextKeys, quit_keys, {Key::End, "x", Key::Home, "q"}, "abcx", 0, "abcx .", 'Q', 0},
      // clang-format on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared inside the loop: it stands in for the fake keyboard while it lives and puts it back
    // when the round ends, so it records the reads of this case alone.
    testing::SnapshotKeyboard keyboard(sys);
    // The speaker keeps counting across the cases, so only the difference belongs to this one.
    const int beeps_before = sys.speaker.Beeps();
    std::string text = c.text;
    EXPECT_EQ(Edit(text, c.max, c.allowed, c.exits, c.keys), c.exit_key);
    EXPECT_EQ(text, c.edited);
    // Ends the test here if nothing was read, since back() on an empty vector is undefined.
    ASSERT_FALSE(keyboard.seen.empty());
    // The last read is the exit key's, made before the editor moves the cursor to the end of the
    // field. For Down it is the read of the scan code.
    EXPECT_EQ(keyboard.seen.back().column - kColumn, c.offset);
    EXPECT_EQ(CellsText(sys.screen, kRow, kColumn, kColumn + c.max), c.cells);
    EXPECT_EQ(sys.screen.At(kColumn - 1, kRow), kFill);
    // The cell directly after the field is compared in c.cells, as Ctrl-Y may blank it; the one
    // beyond must keep its dot in every case.
    EXPECT_EQ(sys.screen.At(kColumn + c.max + 1, kRow), kFill);
    EXPECT_EQ(sys.speaker.Beeps() - beeps_before, c.beeps);
    EXPECT_EQ(sys.keyboard.Remaining(), 0u);
    // The editor leaves the cursor after the field's last cell.
    EXPECT_EQ(sys.screen.CursorColumn(), kColumn + c.max);
    EXPECT_EQ(sys.screen.CursorRow(), kRow);
  }
}

// The text is still due for replacement when the exit key arrives, yet it has to survive. Control
// keys keep their ASCII codes; F2, Up and Down are 128 plus the scan code, as in 128 + 60 = 188
// for F2.
TEST_F(FieldTest, EveryFormExitKeyEndsTheEditAtOnce) {
  const struct {
    Key key;
    KeyCode code;
  } exits[] = {
      {Key::CtrlE, 5}, {Key::Tab, 9},  {Key::Enter, 13}, {Key::CtrlX, 24},
      {Key::Esc, 27},  {Key::F2, 188}, {Key::Up, 200},   {Key::Down, 208},
  };
  for (const auto& e : exits) {
    std::string text = "123";
    EXPECT_EQ(Edit(text, 3, kDigitKeys, kFieldExitKeys, {e.key}), e.code);
    EXPECT_EQ(text, "123");
    EXPECT_EQ(CellsText(sys.screen, kRow, kColumn, kColumn + 3), "123.");
  }
}

TEST_F(FieldTest, TheFieldIsWrittenInTheCallersColours) {
  std::string text = "12";
  // The result 123 is one shorter than the field, so the check also covers the blank padding in
  // column 13.
  Edit(text, 4, kDigitKeys, kFieldExitKeys, {Key::End, "3", Key::Enter});
  EXPECT_TRUE(testing::AllAttributes(sys.screen, kRow, kColumn, kColumn + 3, 0x70));
}

// The editor's answer to one key, without a screen or a keyboard.
TEST(EditKey, AnswersOneKeyFromTheState) {
  // A named local and not a temporary, because FieldRules holds pointers to its sets.
  const CharSet quit_keys = QuitKeys();
  const FieldRules digits{3, &kDigitKeys, &kFieldExitKeys};
  const FieldRules text{5, &kTextKeys, &quit_keys};
  const struct {
    const char* name;
    const FieldRules& rules;
    // Text, cursor offset, and a flag that is true until the first key is handled. While it is
    // set, an accepted character replaces the text instead of being inserted.
    FieldState before;
    KeyCode key;
    // The flag is cleared in every answer, even a refusal. An exit also moves the offset to the
    // end of the text, from 1 to 3 for Tab in 123.
    FieldState after;
    FieldOutcome outcome;
    KeyCode exit_key;
  } cases[] = {
      // clang-format off
      {"a first character replaces the text", digits, {"123", 0, true}, '4', {"4", 1, false}, FieldOutcome::kKept, 0},
      {"a later one is inserted", digits, {"12", 1, false}, '4', {"142", 2, false}, FieldOutcome::kKept, 0},
      {"into a full field, dropping the last", digits, {"123", 1, false}, '9', {"192", 2, false}, FieldOutcome::kKept, 0},
      {"refused at the maximum", digits, {"123", 3, false}, '5', {"123", 3, false}, FieldOutcome::kRefused, 0},
      {"refused outside the set, ending the first key", digits, {"123", 0, true}, 'x', {"123", 0, false}, FieldOutcome::kRefused, 0},
      {"an unnamed key is ignored", text, {"ab", 1, false}, key::kNone, {"ab", 1, false}, FieldOutcome::kKept, 0},
      {"a character CP437 cannot hold is refused", text, {"ab", 1, true}, key::kUnheld, {"ab", 1, false}, FieldOutcome::kRefused, 0},
      {"a key without a meaning is kept silently", digits, {"123", 0, true}, key::kF1, {"123", 0, false}, FieldOutcome::kKept, 0},
      {"an exit key leaves the text, the cursor after it", digits, {"123", 1, false}, key::kTab, {"123", 3, false}, FieldOutcome::kExit, key::kTab},
      {"an exit key as the first key replaces nothing", digits, {"123", 0, true}, key::kEnter, {"123", 3, false}, FieldOutcome::kExit, key::kEnter},
      {"exit keys are compared upper-cased", text, {"ab", 0, false}, 'q', {"ab", 2, false}, FieldOutcome::kExit, 'Q'},
      {"Backspace deletes left of the cursor", text, {"abc", 2, false}, key::kBackspace, {"ac", 1, false}, FieldOutcome::kKept, 0},
      {"Del deletes under it", text, {"abc", 1, false}, key::kDel, {"ac", 1, false}, FieldOutcome::kKept, 0},
      {"Ctrl-Y cuts to the end", text, {"abc", 1, false}, key::kCtrlY, {"a", 1, false}, FieldOutcome::kCutToEnd, 0},
      {"End moves only the cursor", text, {"abc", 0, true}, key::kEnd, {"abc", 3, false}, FieldOutcome::kKept, 0},
      // clang-format on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const FieldStep step = EditKey(c.before, c.key, c.rules);
    EXPECT_EQ(step.State, c.after);
    EXPECT_EQ(step.Outcome, c.outcome);
    EXPECT_EQ(step.ExitKey, c.exit_key);
  }
}

// Every byte that is not a named key, typed into an empty text, digit and date field: a text field
// takes printable ASCII and the letters and symbols of code page 437 (not ⌂, the frames or 255),
// a digit field the digits, a date field the digits and the wildcard.
TEST(EditKey, EachFieldTypesExactlyItsCharacters) {
  const auto text = [](int c) {
    return (c >= 32 && c <= 126) || (c >= 128 && c <= 175) || (c >= 224 && c <= 254);
  };
  const auto digit = [](int c) { return c >= '0' && c <= '9'; };
  const auto date = [&](int c) { return digit(c) || c == '*'; };
  const struct {
    const char* name;
    const CharSet& allowed;
    std::function<bool(int)> typed;
  } fields[] = {
      {"text", kTextKeys, text}, {"digits", kDigitKeys, digit}, {"date", kDateKeys, date}};
  for (const auto& field : fields) {
    SCOPED_TRACE(field.name);
    const FieldRules rules{5, &field.allowed, &kFieldExitKeys};
    // Starts at 32 because the codes below it are control keys such as Enter and Tab. An int
    // counter can reach 256 and end the loop; an 8-bit one could not.
    for (int c = 32; c < 256; ++c) {
      if (c >= key::kF1 && c <= key::kDel) continue;  // the named keys F1..F10 and the cursor pad
      const FieldStep step = EditKey({"", 0, false}, static_cast<KeyCode>(c), rules);
      // The field starts empty, so an accepted character leaves exactly itself as the text and a
      // refused one leaves nothing.
      const bool typed = step.State.Text == std::string(1, static_cast<char>(c));
      EXPECT_EQ(typed, field.typed(c)) << "byte " << c;
      // The form exit keys are control codes below 32 or lie in the skipped range, so no byte
      // tried here may end the edit.
      EXPECT_NE(step.Outcome, FieldOutcome::kExit) << "byte " << c;
    }
  }
}

}  // namespace
}  // namespace kinfolio
