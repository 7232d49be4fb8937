/*
 * Checks the keys and prompts that control a running listing: the pause toggle, the poll between
 * rows, the wait while held and the last wait before the screen is cleared. The tests watch two
 * things together, the status row 25 and the listing window, because a prompt is written in one
 * while the listing must be able to go on in the other. ListingKeyboard separates keys that are
 * already waiting from keys that arrive when the code blocks, and keeps a copy of the screen at
 * each such block.
 */
#include "listing/pager.h"

#include <gtest/gtest.h>

#include "common/windows.h"
#include "listing/screen_listing.h"
#include "listing_fixture.h"
#include "support/screen_dump.h"

namespace kinfolio::testing {
namespace {

// MakeAttribute takes the text colour first and the background second.
constexpr std::uint8_t kPrompt = platform::MakeAttribute(0, 7);
constexpr std::uint8_t kWhiteOnRed = platform::MakeAttribute(15, 4);
constexpr std::uint8_t kCyanOnBlack = platform::MakeAttribute(3, 0);

class PagerTest : public ListingTest {
 protected:
  // The base constructor has already installed the keyboard and defined the interactive windows;
  // the listing window is opened on top of them and becomes the current one.
  PagerTest() {
    DefineWindow(ListingWindow, "T", kListingLayout, false);
    OpenWindow(ListingWindow);
  }
};

TEST_F(PagerTest, TogglePauseShowsTheStateAndReturnsToTheContentWindow) {
  struct Case {
    bool before;
    std::string_view prompt;
  };
  // The prompt names what SPACE will do next, not the present state: going from held to running
  // shows "pause".
  for (const Case c : {Case{true, " SPACE - pause "}, Case{false, " SPACE - continue "}}) {
    SCOPED_TRACE(c.prompt);
    // A toggle has to clear the rest of the row, or this cell would survive to the right of the
    // shorter prompt.
    sys.screen.At(70, 25) = {'x', 0x1F};  // left over from a longer prompt
    bool pause = c.before;
    TogglePause(pause, StatusWindow, ListingWindow);
    EXPECT_EQ(pause, !c.before);
    const int length = static_cast<int>(c.prompt.size());
    EXPECT_EQ(RowText(sys.screen, 25), std::string(c.prompt) + " Esc - Exit");
    EXPECT_TRUE(AllAttributes(sys.screen, 25, 1, length, kPrompt));
    // The Esc part is 12 cells wide with its closing blank, which RowText does not show. After "
    // SPACE - pause " (15 cells) it covers columns 16 to 27, after " SPACE - continue " (18 cells)
    // columns 19 to 30.
    EXPECT_TRUE(AllAttributes(sys.screen, 25, length + 1, length + 12, kWhiteOnRed));
    EXPECT_TRUE(AllAttributes(sys.screen, 25, length + 13, 80, kCyanOnBlack));
    // The listing goes on writing in its own window and colours.
    EXPECT_EQ(sys.screen.Window(), (platform::Rect{3, 2, 78, 23}));
    EXPECT_EQ(sys.screen.Attribute(), platform::MakeAttribute(14, 1));
  }
}

TEST_F(PagerTest, PollTakesOneByteAndActsOnlyOnSpaceAndEsc) {
  struct Case {
    std::string name;
    std::vector<KeyStep> keys;
    int polls;
    bool pause;
    bool stop;
    std::string_view row;  // row 25 afterwards
  };
  const std::vector<Case> cases = {
      {"nothing waiting", {}, 3, false, false, ""},
      {"space holds", {" "}, 1, true, false, " SPACE - continue  Esc - Exit"},
      {"two spaces resume, one per poll", {"  "}, 2, false, false, " SPACE - pause  Esc - Exit"},
      {"only the first of two spaces is taken",
       {"  "},
       1,
       true,
       false,
       " SPACE - continue  Esc - Exit"},
      {"esc stops", {Key::Esc}, 1, false, true, ""},
      {"esc while held stops", {" ", Key::Esc}, 2, true, true, " SPACE - continue  Esc - Exit"},
      {"enter and a letter are dropped", {Key::Enter, "q"}, 2, false, false, ""},
      {"ctrl-c is dropped", {Key::CtrlC}, 1, false, false, ""},
      // A function key is two bytes; its scan code 59 must not count as a key of its own.
      {"a function key takes two polls", {Key::F1, " "}, 2, false, false, ""},
      {"a space after a function key",
       {Key::F1, " "},
       3,
       true,
       false,
       " SPACE - continue  Esc - Exit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new keyboard for each case keeps unread bytes and the poll count of one case out of the
    // next.
    ListingKeyboard keyboard(sys.screen);
    platform::Sys().keyboard = &keyboard;
    for (const KeyStep& step : c.keys) keyboard.Typed({step});
    // The row is emptied first, so that "" in the table means that the polls wrote no prompt.
    for (int column = 1; column <= 80; ++column) sys.screen.At(column, 25) = {};
    bool pause = false;
    bool stop = false;
    for (int i = 0; i < c.polls; ++i) PollPagerKeys(stop, pause, StatusWindow, ListingWindow);
    EXPECT_EQ(pause, c.pause);
    EXPECT_EQ(stop, c.stop);
    EXPECT_EQ(RowText(sys.screen, 25), c.row);
    // A screen is recorded only when the code blocks with no key pending, so an empty list proves
    // that polling never held up the listing.
    EXPECT_EQ(keyboard.screens_at_waits.size(), 0u) << "a poll waited";
    // The local keyboard is about to go out of scope; the fixture's own takes its place again.
    platform::Sys().keyboard = &keys;
  }
}

TEST_F(PagerTest, EndOfTheTerminalWhileHeldEndsTheRun) {
  // The plain fake keyboard is used here because it can report a lost or aborted terminal, while
  // ListingKeyboard's WaitForKey reports a byte or throws.
  platform::Sys().keyboard = &sys.keyboard;
  sys.keyboard.Gone();
  EXPECT_PROGRAM_ENDS(AwaitPagerKey());
  sys.keyboard.Abort();
  EXPECT_PROGRAM_ENDS(AwaitPagerKey());
}

TEST_F(PagerTest, WaitForAnyKeyShowsTheRowThenBlanksTheScreen) {
  SelectWindow(ListingWindow);
  Screen().Write("a listed row");
  sys.screen.At(80, 25) = {'#', 0x2E};
  keys.AtWait({"k"});
  WaitForAnyKey(StatusWindow, ListingWindow);

  ASSERT_EQ(keys.screens_at_waits.size(), 1u);
  const platform::ScreenBuffer& shown = keys.screens_at_waits[0];
  // The message is 23 characters long and 56 blanks fill columns 24 to 79; the mark in column 80
  // must stay untouched.
  EXPECT_EQ(RowText(shown, 25), "Hit any key to continue" + std::string(56, ' ') + "#");
  EXPECT_TRUE(AllAttributes(shown, 25, 1, 79, kWhiteOnRed));
  EXPECT_EQ(shown.At(80, 25), (platform::Cell{'#', 0x2E}));
  EXPECT_EQ(RowText(shown, 2), "║ a listed row" + std::string(65, ' ') + "║");

  // 25 empty rows joined by 24 line ends.
  EXPECT_EQ(ScreenText(sys.screen), std::string(24, '\n'));
  EXPECT_TRUE(AllAttributes(sys.screen, 1, 1, 80, platform::kStartupAttribute));
  EXPECT_EQ(sys.screen.Window(), platform::Rect{});
  EXPECT_TRUE(keys.Drained());
}

// Unlike a poll, which drops Ctrl-C, this wait treats it as the end of the program.
TEST_F(PagerTest, CtrlCAtTheLastWaitEndsTheRun) {
  keys.AtWait({Key::CtrlC});
  EXPECT_PROGRAM_ENDS(WaitForAnyKey(StatusWindow, ListingWindow));
}

}  // namespace
}  // namespace kinfolio::testing
