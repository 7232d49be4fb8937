/*
 * Feeds keys to RunMainMenu and records what the screen shows at each key read. q leaves the menu,
 * so each script ends with it, and an empty queue afterwards shows that the keys before it were
 * taken as intended.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interactive/interactive_fixture.h"
#include "listing/list_command.h"

namespace kinfolio::testing {
namespace {

using MainMenuTest = InteractiveTest;

TEST_F(MainMenuTest, EscAndOtherKeysDoNothingAndQuitAsksNothing) {
  auto& watcher = Watch([&] { return RowText(sys.screen, 23) + "|" + RowText(sys.screen, 24); });
  // None of the first five keys moves the highlight or opens anything, so the single distinct
  // entry is the menu as first drawn, on ADD. Q then leaves without a question.
  sys.keyboard.Script({Key::Esc, Key::Up, "z", "7", Key::F2, "Q"});
  RunMainMenu(RunListCommand);
  EXPECT_EQ(sys.speaker.Beeps(), 0);
  EXPECT_EQ(sys.keyboard.Remaining(), 0u);
  EXPECT_EQ(watcher.Distinct(),
            (std::vector<std::string>{"           ADD               FIND              LIST     "
                                      "         QUIT| ADD - Add a new record to the birthday "
                                      "data base."}));
}

TEST_F(MainMenuTest, AFullBookRefusesAddWithoutOpeningTheForm) {
  // The book is filled directly in memory, up to the limit of 255 records.
  for (int i = 0; i < 255; ++i) AddPerson({"Person", "Some"});
  auto& watcher = Watch([&] { return MessageLine(); });
  sys.keyboard.Script({"a", Key::Space, "q"});
  RunMainMenu(RunListCommand);
  // Guards the index below. Entry 1 is the second read, where a form would be waiting if ADD had
  // opened one.
  ASSERT_GE(watcher.seen.size(), 2u);
  EXPECT_EQ(watcher.seen[1],
            "Error: [005] - Database is full, 255 records max. allowed, any key to continue.");
  EXPECT_EQ(sys.keyboard.Remaining(), 0u);
  EXPECT_EQ(Header().LiveCount, 255);
}

TEST_F(MainMenuTest, TheLastCommandStaysHighlightedAndTheDateIsReadAfresh) {
  AddPerson({"Only", "One"});
  sys.clock.today = {1999, 12, 31, 5};
  int reads = 0;
  auto& watcher = Watch([&] {
    // The clock passes midnight while FIND waits for its first key.
    if (++reads == 2) sys.clock.today = {2000, 1, 1, 6};
    return CellsText(sys.screen, 2, 8, 25) + "|" + RowText(sys.screen, 24);
  });
  sys.keyboard.Script({"f", "e", "q"});
  RunMainMenu(RunListCommand);
  EXPECT_EQ(watcher.seen,
            (std::vector<std::string>{" Fri-31'st-Dec-99 | ADD - Add a new record to the birthday "
                                      "data base.",
                                      " Fri-31'st-Dec-99 | NEXT - Display the next record.",
                                      " Sat-01'st-Jan-00 | FIND - Find or update a birthday "
                                      "record."}));
}

}  // namespace
}  // namespace kinfolio::testing
