/*
 * These tests fill the book with people, script the keys and check what the screen listing shows
 * at each wait, either through ShowListing directly or through the menus that lead to it. The
 * listing polls the keyboard before each row, holds on a space or after a full page of 21 rows,
 * and ends with a wait for any key. People must be added before the listing runs, and a
 * replacement keyboard must be installed before the code that reads it. Pictures are taken at the
 * waits because the listing clears the screen when it returns.
 */
#include "listing/screen_listing.h"

#include <gtest/gtest.h>

#include "interactive/main_menu.h"
#include "listing/list_command.h"
#include "listing_fixture.h"
#include "support/screen_dump.h"

namespace kinfolio::testing {
namespace {

// Whole screen rows, frame included. The page number starts at column 76, and a one-digit number
// leaves the text ending exactly at column 78.
constexpr std::string_view kHeadingPage1 =
    "║   LASTNAME              FIRSTNAME        PHONE            BIRTHDAY  Page:1   ║";
constexpr std::string_view kHeadingPage2 =
    "║   LASTNAME              FIRSTNAME        PHONE            BIRTHDAY  Page:2   ║";
constexpr std::string_view kEmptyInnerRow =
    "║                                                                              ║";

// Last names of the item rows of a listing page (screen rows 3 to 23), blank rows left out.
std::vector<std::string> ListedNames(const platform::ScreenBuffer& screen) {
  std::vector<std::string> names;
  for (int row = 3; row <= 23; ++row) {
    // Columns 5 to 24 are the 20 cells of the last name, so the frame and the first name stay out.
    std::string name = CellsText(screen, row, 5, 24);
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole string is
    // erased and the row is skipped below.
    name.erase(name.find_last_not_of(' ') + 1);
    if (!name.empty()) names.push_back(name);
  }
  return names;
}

// Gives the names numbered first to first + count - 1. Comparing them with a page relies on
// OrderedName(n) sorting in the order of n.
std::vector<std::string> Names(int first, int count) {
  std::vector<std::string> names;
  for (int n = first; n < first + count; ++n) names.push_back(OrderedName(n));
  return names;
}

class ScreenListingTest : public ListingTest {
 protected:
  void AddPeople(int count) {
    // The day stays within 1 to 28, so any count gives valid January dates: n = 27 gives the 28th
    // and n = 28 the 1st again.
    for (int n = 0; n < count; ++n) AddPerson({OrderedName(n), "Pat", 1 + n % 28, 1, 1970, "555"});
  }
};

TEST_F(ScreenListingTest, TwentyOneItemsFillOnePageAndEndWithoutASpace) {
  AddPeople(21);
  keys.AtWait({"k"});
  ShowListing(BookOrder::kByName);

  // The automatic hold after the 21st row is followed by the end of the walk, not by a wait.
  ASSERT_EQ(keys.screens_at_waits.size(), 1u);
  // Counts only the waits of a hold; the closing wait for any key adds a picture but is not
  // counted here.
  EXPECT_EQ(keys.blocking_waits, 0);
  const platform::ScreenBuffer& shown = keys.screens_at_waits[0];
  EXPECT_EQ(RowText(shown, 2), kHeadingPage1);
  EXPECT_EQ(ListedNames(shown), Names(0, 21));
  EXPECT_EQ(RowText(shown, 25), "Hit any key to continue");
  EXPECT_TRUE(AllAttributes(shown, 2, 3, 70, platform::MakeAttribute(6, 7)));
  EXPECT_TRUE(AllAttributes(shown, 2, 71, 78, platform::MakeAttribute(5, 7)));
  EXPECT_TRUE(AllAttributes(shown, 3, 3, 78, platform::MakeAttribute(14, 1)));
  // The listing leaves a blank screen: 25 empty rows joined by 24 line breaks.
  EXPECT_EQ(ScreenText(sys.screen), std::string(24, '\n'));
}

TEST_F(ScreenListingTest, TheTwentySecondItemBeginsPageTwoAfterTheHold) {
  AddPeople(22);
  keys.AtWait({" "}).AtWait({"k"});
  ShowListing(BookOrder::kByName);

  ASSERT_EQ(keys.screens_at_waits.size(), 2u);
  EXPECT_EQ(keys.blocking_waits, 1);
  const platform::ScreenBuffer& held = keys.screens_at_waits[0];
  EXPECT_EQ(ListedNames(held), Names(0, 21));
  EXPECT_EQ(RowText(held, 25), " SPACE - continue  Esc - Exit");

  const platform::ScreenBuffer& last = keys.screens_at_waits[1];
  EXPECT_EQ(RowText(last, 2), kHeadingPage2);
  EXPECT_EQ(ListedNames(last), Names(21, 1));
  // Row 4 held the second name of page one, so a blank here shows that the window was cleared for
  // the new page.
  EXPECT_EQ(RowText(last, 4), kEmptyInnerRow);
}

// Calls the heading and row steps directly, since reaching page 10 through ShowListing would take
// 9 * 21 + 1 = 190 people. The window has to be defined and open first, as both steps write into
// it.
TEST_F(ScreenListingTest, ATwoDigitPageNumberPushesTheLastBlankOntoTheFirstItemRow) {
  const SlotNo slot = AddPerson({"Ng", "Vu", 2, 2, 1999, "7"});
  DefineWindow(ListingWindow, "T", kListingLayout, false);
  OpenWindow(ListingWindow);
  // Both variables are updated by the calls: page is the last page begun, so 9 becomes 10, and row
  // is the last screen row written, so the heading leaves 2 and the first item 3.
  std::uint8_t page = 9;
  std::uint8_t row = 0;
  ShowListingHeading(page, row);

  EXPECT_EQ(page, 10);
  EXPECT_EQ(row, 2);
  EXPECT_EQ(CellsText(sys.screen, 2, 69, 78), "  Page:10 ");
  EXPECT_TRUE(AllAttributes(sys.screen, 2, 71, 78, platform::MakeAttribute(5, 7)));
  // "Page:" fills columns 71 to 75, the 10 takes 76 and 77, and the first trailing blank 78. The
  // second no longer fits and wraps to column 3 of row 3, still in the heading's colours.
  EXPECT_EQ(sys.screen.At(3, 3), (platform::Cell{' ', platform::MakeAttribute(5, 7)}));
  EXPECT_TRUE(AllAttributes(sys.screen, 3, 4, 78, platform::MakeAttribute(14, 1)));

  // The first item row overwrites the pushed blank in the window's colours.
  ShowListingRow(page, row, slot);
  EXPECT_EQ(row, 3);
  EXPECT_EQ(CellsText(sys.screen, 3, 3, 8), "  Ng  ");
  EXPECT_TRUE(AllAttributes(sys.screen, 3, 3, 78, platform::MakeAttribute(14, 1)));
}

TEST_F(ScreenListingTest, RowsShowTheColumnsOfEachOrder) {
  // Covers the edges of the columns: a last name that fills all 20 cells, an empty phone and a
  // birthday of zeros. Dates are given day first but shown month first, so 7, 3, 1965 becomes
  // 03-07-65.
  AddPerson({"ABCDEFGHIJKLMNOPQRST", "Theodora", 7, 3, 1965, "(03) 9555 1234"});
  AddPerson({"Baker", "Una", 0, 0, 0, ""});
  AddPerson({"Cole", "Jan", 31, 1, 2000, "12"});

  struct Case {
    // By birthday, month and day come before the year: Cole, born on 01-31-00, is listed ahead of
    // 03-07-65.
    BookOrder order;
    std::vector<std::string_view> rows;
  };
  const std::vector<Case> cases = {
      {BookOrder::kByName,
       {"║   ABCDEFGHIJKLMNOPQRST  Theodora         (03) 9555 1234   03-07-65           ║",
        "║   Baker                 Una                               UNKNOWN            ║",
        "║   Cole                  Jan              12               01-31-00           ║"}},
      // An unknown birthday comes before January.
      {BookOrder::kByBirthday,
       {"║   Baker                 Una                               UNKNOWN            ║",
        "║   Cole                  Jan              12               01-31-00           ║",
        "║   ABCDEFGHIJKLMNOPQRST  Theodora         (03) 9555 1234   03-07-65           ║"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.order));
    ListingKeyboard keyboard(sys.screen);
    platform::Sys().keyboard = &keyboard;
    keyboard.AtWait({"k"});
    ShowListing(c.order);
    ASSERT_EQ(keyboard.screens_at_waits.size(), 1u);
    const platform::ScreenBuffer& shown = keyboard.screens_at_waits[0];
    // The corner is one cell but three bytes in UTF-8, hence the length of 3.
    EXPECT_EQ(RowText(shown, 1).substr(0, 3), "╔");
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(RowText(shown, 3 + static_cast<int>(i)), c.rows[i]);
    }
    // Three people fill rows 3 to 5, so row 6 must still be blank.
    EXPECT_EQ(RowText(shown, 6), kEmptyInnerRow);
  }
}

TEST_F(ScreenListingTest, EscOnTheFirstPageStopsAtOnce) {
  AddPeople(10);
  // The poll comes before the row is drawn, so a key set for the fifth poll leaves four names on
  // the screen.
  keys.AfterPolls(5, {Key::Esc}).AtWait({"k"});
  ShowListing(BookOrder::kByName);

  ASSERT_EQ(keys.screens_at_waits.size(), 1u);
  EXPECT_EQ(ListedNames(keys.screens_at_waits[0]), Names(0, 4));
  EXPECT_EQ(RowText(keys.screens_at_waits[0], 25), "Hit any key to continue");
}

TEST_F(ScreenListingTest, ASpaceBeforeTheFirstRowHoldsTheEmptyWindow) {
  AddPeople(3);
  keys.Typed({" "}).AtWait({" "}).AtWait({"k"});
  ShowListing(BookOrder::kByName);

  ASSERT_EQ(keys.screens_at_waits.size(), 2u);
  const platform::ScreenBuffer& held = keys.screens_at_waits[0];
  // The heading is drawn together with the first row, so a hold before that row shows neither.
  EXPECT_EQ(RowText(held, 2), kEmptyInnerRow);
  EXPECT_EQ(RowText(held, 3), kEmptyInnerRow);
  EXPECT_EQ(RowText(held, 25), " SPACE - continue  Esc - Exit");
  EXPECT_EQ(ListedNames(keys.screens_at_waits[1]), Names(0, 3));
}

TEST_F(ScreenListingTest, AHoldByTheUserContinuesTheSamePage) {
  AddPeople(6);
  // Keys that are not space or Esc while held are dropped, and the listing keeps waiting.
  keys.AfterPolls(3, {" "}).AtWait({"x"}).AtWait({Key::F1}).AtWait({" "}).AtWait({"k"});
  ShowListing(BookOrder::kByName);

  ASSERT_EQ(keys.screens_at_waits.size(), 4u);
  EXPECT_EQ(ListedNames(keys.screens_at_waits[0]), Names(0, 2));
  // Taken after x and F1 were dropped: neither let another row through. F1 is two bytes but one
  // step, so it adds one picture.
  EXPECT_EQ(ListedNames(keys.screens_at_waits[2]), Names(0, 2));
  const platform::ScreenBuffer& last = keys.screens_at_waits[3];
  EXPECT_EQ(RowText(last, 2), kHeadingPage1);
  EXPECT_EQ(ListedNames(last), Names(0, 6));
  // One wait before each byte taken while held: x, the two bytes of F1, and the space.
  EXPECT_EQ(keys.blocking_waits, 4);
}

TEST_F(ScreenListingTest, EscWhileHeldStopsWithoutASpace) {
  AddPeople(25);
  keys.AtWait({Key::Esc}).AtWait({"k"});
  ShowListing(BookOrder::kByName);

  ASSERT_EQ(keys.screens_at_waits.size(), 2u);
  // Four people remain after the automatic hold, yet the second picture still shows page one: Esc
  // goes straight to the closing wait.
  EXPECT_EQ(ListedNames(keys.screens_at_waits[1]), Names(0, 21));
  EXPECT_EQ(RowText(keys.screens_at_waits[1], 25), "Hit any key to continue");
}

TEST_F(ScreenListingTest, ExitOnEitherMenuChangesOnlyTheMenuRows) {
  AddPeople(2);
  // E leaves from the first menu; L and B choose an order there, and the E after them leaves from
  // the second.
  for (const std::string_view choice : {"E", "LE", "BE"}) {
    SCOPED_TRACE(choice);
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        // Rows 1 to 25 get the letters b to z, one letter per row, so a row that was scrolled or
        // overwritten differs from the saved copy. The fill is repeated for each choice because
        // the run before it changed the menu rows.
        sys.screen.At(column, row) = {static_cast<std::uint8_t>('a' + row % 26), 0x1E};
      }
    }
    const platform::ScreenBuffer before = sys.screen;
    ListingKeyboard keyboard(sys.screen);
    platform::Sys().keyboard = &keyboard;
    keyboard.Typed({choice});
    RunListCommand();
    EXPECT_TRUE(keyboard.Drained());
    // Rows 23 and 24 are left out of the comparison, as the menus write there.
    EXPECT_EQ(ScreenText(sys.screen, 1, 22), ScreenText(before, 1, 22));
    EXPECT_EQ(ScreenText(sys.screen, 25, 25), ScreenText(before, 25, 25));
    EXPECT_NE(RowText(sys.screen, 23).find("EXIT"), std::string::npos);
  }
}

TEST_F(ScreenListingTest, ListFromTheMainMenuShowsTheChosenOrderThenRedrawsTheMainScreen) {
  // Young is added first but sorts last by name, so LS cannot pass by listing people in the order
  // they were added.
  AddPerson({"Young", "Al", 1, 1, 1990, ""});
  AddPerson({"Adams", "Bo", 9, 9, 1990, ""});
  struct Case {
    std::string_view keys;
    std::string first;
  };
  for (const Case& c : {Case{"LS", "Adams"}, Case{"BS", "Young"}}) {
    SCOPED_TRACE(c.keys);
    ListingKeyboard keyboard(sys.screen);
    platform::Sys().keyboard = &keyboard;
    // L opens the list command from the main menu, the next two keys choose order and screen, k
    // answers the closing wait and Q ends RunMainMenu, which would otherwise keep asking for keys.
    keyboard.Typed({"L", c.keys}).AtWait({"k"}).AtWait({"Q"});
    RunMainMenu(RunListCommand);
    ASSERT_EQ(keyboard.screens_at_waits.size(), 2u);
    EXPECT_EQ(ListedNames(keyboard.screens_at_waits[0])[0], c.first);
    // Back at the main menu, the interactive screen is drawn again: the title frame, the record
    // count and no listing rows.
    const platform::ScreenBuffer& menu = keyboard.screens_at_waits[1];
    EXPECT_EQ(RowText(menu, 1).substr(0, 3), "╔");
    // Row 3 is the first item row of a listing, where Adams would remain if the screen had not
    // been redrawn.
    EXPECT_EQ(RowText(menu, 3).find("Adams"), std::string::npos);
    EXPECT_NE(RowText(menu, 2).find(" 002 Records "), std::string::npos);
  }
}

}  // namespace
}  // namespace kinfolio::testing
