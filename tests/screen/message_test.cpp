/*
 * Checks the message line in row 25 and the key help above it. An error or a question is gone from
 * the screen by the time its call returns, so its look is judged on snapshots taken at each key
 * read, and the live screen is used to check the cleanup. The keys must be scripted before the
 * call, since it waits for them. SetUp plants a marked cell in the bottom right corner and hides
 * the cursor, and the tests check that neither is left changed.
 */
#include "screen/message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/windows.h"
#include "screen/cursor.h"
#include "screen/window.h"
#include "support/fakes.h"
#include "support/recording_keyboard.h"
#include "support/screen_dump.h"
#include "text/text.h"

namespace kinfolio {
namespace {

using testing::AllAttributes;
using testing::CellsText;
using testing::Key;
using testing::KeyStep;
using testing::RowText;

constexpr platform::Cell kCornerMark{'Z', 0x12};

class MessageTest : public testing::FakeSystemTest {
 protected:
  void SetUp() override {
    DefineWindow(StatusWindow, "", kStatusLayout, true);
    SetMessageWindow(StatusWindow);
    // Set after the window is defined, so the mark is in place whatever that call paints.
    sys.screen.At(80, 25) = kCornerMark;
    // Hidden from the start, so a cursor that is visible during a wait was shown by the message
    // itself.
    SetCursor(1);
  }

  // After the message line is done: blank and black to column 79, column 80 untouched, the
  // cursor hidden and StatusWindow in force with its colours.
  void ExpectMessageLineCleared() {
    EXPECT_EQ(CellsText(sys.screen, 25, 1, 79), std::string(79, ' '));
    EXPECT_TRUE(AllAttributes(sys.screen, 25, 1, 79, 0x03));
    EXPECT_EQ(sys.screen.At(80, 25), kCornerMark);
    EXPECT_FALSE(sys.screen.CursorVisible());
    EXPECT_EQ(sys.screen.Window(), (platform::Rect{1, 1, 80, 25}));
    EXPECT_EQ(sys.screen.Attribute(), 0x03);
  }
};

TEST_F(MessageTest, ShowErrorFillsExactly79CellsAndWaitsWithTheCursorOnColumn79) {
  // "Error: " takes 7 of the 79 cells and leaves 72 for the text, so with 100 letters the hint
  // about any key is cut off entirely.
  const std::string long_text(100, 'a');
  const struct {
    const char* name;
    std::string text;
    bool beep;
    std::string shown;
  } cases[] = {
      {"empty", "", true, FitText("Error: , any key to continue.", 79)},
      {"long", long_text, true, "Error: " + std::string(72, 'a')},
      {"quiet", "[001] - The database is empty", false,
       FitText("Error: [001] - The database is empty, any key to continue.", 79)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::SnapshotKeyboard keyboard(sys);
    const int beeps_before = sys.speaker.Beeps();
    sys.keyboard.Press(Key::Esc);
    ShowError(c.text, c.beep);

    ASSERT_EQ(keyboard.seen.size(), 1u);
    const auto& waiting = keyboard.seen[0];
    const platform::ScreenBuffer shown = waiting.AsScreen();
    EXPECT_EQ(CellsText(shown, 25, 1, 79), c.shown);
    EXPECT_TRUE(AllAttributes(shown, 25, 1, 79, 0x4F));
    EXPECT_EQ(shown.At(80, 25), kCornerMark);
    EXPECT_EQ(waiting.column, 79);
    EXPECT_EQ(waiting.row, 25);
    EXPECT_TRUE(waiting.cursor_visible);
    // The beep has to come before the read: the snapshot holds the count at the moment the wait
    // began.
    EXPECT_EQ(waiting.beeps - beeps_before, c.beep ? 1 : 0);
    ExpectMessageLineCleared();
  }
}

TEST_F(MessageTest, AskYesNoTakesOnlyYOrNAndBeepsBeforeEveryRead) {
  const std::string_view question = "Delete current record [y/n]? ";
  const struct {
    // The last case has seven keys but nine bytes, because Left and Up are two bytes each; seven
    // beeps are expected.
    std::vector<KeyStep> keys;
    bool answer;
  } cases[] = {
      {{"y"}, true},
      {{"Y"}, true},
      {{"n"}, false},
      {{"N"}, false},
      {{Key::Enter, Key::Esc, Key::Left, Key::Up, "x", " ", "y"}, true},
  };
  for (const auto& c : cases) {
    testing::SnapshotKeyboard keyboard(sys);
    const int beeps_before = sys.speaker.Beeps();
    for (const KeyStep& step : c.keys) sys.keyboard.Script({step});
    EXPECT_EQ(AskYesNo(question), c.answer);

    EXPECT_EQ(sys.speaker.Beeps() - beeps_before, static_cast<int>(c.keys.size()));
    int keys_seen = 0;
    for (const auto& waiting : keyboard.seen) {
      // The second byte of an extended key is read without a new beep.
      if (waiting.beeps - beeps_before > keys_seen) ++keys_seen;
      // At Left, the third key, the count is 3 for both bytes: keys_seen rises to 3 at the first
      // and stays there at the second. Two beeps before one read would break the equality.
      EXPECT_EQ(waiting.beeps - beeps_before, keys_seen);
      // The question has 29 characters, the last a blank, so the cursor waits in column 30.
      EXPECT_EQ(waiting.column, static_cast<int>(question.size()) + 1);
      EXPECT_EQ(waiting.row, 25);
      EXPECT_TRUE(waiting.cursor_visible);
      EXPECT_EQ(waiting.cells, keyboard.seen.front().cells);  // nothing is echoed
    }
    const platform::ScreenBuffer shown = keyboard.seen.front().AsScreen();
    EXPECT_EQ(CellsText(shown, 25, 1, 79), FitText(question, 79));
    EXPECT_TRUE(AllAttributes(shown, 25, 1, 79, 0x4F));
    ExpectMessageLineCleared();
  }
}

TEST_F(MessageTest, KeyHelpHighlightsLastOnlyToTheEndOfTheirSegment) {
  // Old text on all three rows shows what the panel covers: row 22 must keep it, rows 23 and 24
  // must lose it up to column 80.
  for (int row = 22; row <= 24; ++row) {
    sys.screen.GotoXY(1, row);
    sys.screen.Write(std::string(80, 'x'));
  }
  // The first string is split in two because a hex escape takes in every hex digit after it, and F
  // and 2 are hex digits.
  const KeyHelpPanel panel{15,
                           2,
                           {"  \x02"
                            "F2",
                            "-Add", "\x02\x05\x02", "\x02\x1B\x05-Exit", "\x02"}};
  ShowKeyHelp(panel);

  EXPECT_EQ(RowText(sys.screen, 22), std::string(80, 'x'));
  EXPECT_EQ(RowText(sys.screen, 23), "  F2-Add");
  // F2 in columns 3 and 4 is highlighted to the end of its string; -Add, in the next one, is back
  // in colour 15 on 2, which is 0x2F.
  EXPECT_EQ(testing::RowAttributes(sys.screen, 23, 1, 7), "2F 2F 70 70 2F 2F 2F");
  EXPECT_TRUE(AllAttributes(sys.screen, 23, 5, 80, 0x2F));
  EXPECT_EQ(RowText(sys.screen, 24), "←-Exit");
  EXPECT_EQ(sys.screen.At(1, 24).attr, 0x70);
  EXPECT_TRUE(AllAttributes(sys.screen, 24, 2, 80, 0x2F));
  EXPECT_EQ(sys.screen.At(80, 25), kCornerMark);
  EXPECT_EQ(sys.screen.Window(), (platform::Rect{1, 1, 80, 25}));
  EXPECT_EQ(sys.screen.Attribute(), 0x03);
}

}  // namespace
}  // namespace kinfolio
