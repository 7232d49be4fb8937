/*
 * Runs BrowseItems, and for two tests the whole main menu, over a small book with scripted keys.
 * The three people are chosen so that name order and birthday order differ, which lets a test tell
 * from the next name shown which ring was followed. Watchers collect the screen as it stood before
 * each key, while the links, counts and free slots are read from the book afterwards. A script has
 * to leave FIND with EXIT or delete the last item, since FIND otherwise goes on reading keys.
 */
#include "interactive/browse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interactive/interactive_fixture.h"
#include "listing/list_command.h"

namespace kinfolio::testing {
namespace {

class BrowseTest : public InteractiveTest {
 protected:
  // By name the ring runs Adams, Moss, Young; by birthday it runs Young (5 January), Moss (7
  // March), Adams (25 December). The base SetUp drew the record count for an empty book, so it is
  // drawn again once the items are in.
  void SetUp() override {
    InteractiveTest::SetUp();
    young_ = AddPerson({"Young", "Yan", 5, 1, 1970});
    adams_ = AddPerson({"Adams", "Al", 25, 12, 1950});
    moss_ = AddPerson({"Moss", "Mo", 7, 3, 1986});
    ShowRecordCount();
  }
  SlotNo young_ = 0;
  SlotNo adams_ = 0;
  SlotNo moss_ = 0;
};

TEST_F(BrowseTest, StartsAtTheFirstNameAndStepsRoundTheNameRing) {
  auto& watcher = Watch([&] { return IndicatorText() + "|" + Shown(slot::kLastname); });
  // Enter repeats the command the menu stands on, so n and two Enters go Adams, Moss, Young and
  // round to Adams. l then steps back over the head to Young, and L to Moss. Five Rights move the
  // menu from LAST to EXIT without running the commands passed over.
  sys.keyboard.Script({"n", Key::Enter, Key::Enter, "l", "L", Key::Right, Key::Right, Key::Right,
                       Key::Right, Key::Right, Key::Enter});
  BrowseItems();
  const std::string by_name = " KEY: Last-Firstname |";
  EXPECT_EQ(watcher.Distinct(),
            (std::vector<std::string>{by_name + "Adams", by_name + "Moss", by_name + "Young",
                                      by_name + "Adams", by_name + "Young", by_name + "Moss"}));
  // After EXIT the indicator is gone and the boxes are empty.
  EXPECT_EQ(IndicatorText(), std::string(21, ' '));
  for (FieldSlot s = 0; s <= 10; ++s) EXPECT_EQ(Shown(s), "") << int(s);
}

TEST_F(BrowseTest, EachItemShownGetsRecordKindZero) {
  // A value other than 0 is planted first, so that a 0 afterwards can only come from showing the
  // item. Adams is shown on entry and Moss after n.
  for (const SlotNo s : {young_, adams_, moss_}) Item(s).RecordKind = 9;
  sys.keyboard.Script({"n", "e"});
  BrowseItems();
  EXPECT_EQ(Item(adams_).RecordKind, 0);
  EXPECT_EQ(Item(moss_).RecordKind, 0);
  EXPECT_EQ(Item(young_).RecordKind, 9) << "never shown";
}

TEST_F(BrowseTest, TheFindMenuAndTheItemShown) {
  sys.keyboard.Script({"e"});
  auto& watcher = Watch([&] {
    return RowText(sys.screen, 23) + "|" + RowText(sys.screen, 24) + "|" + Shown(slot::kFirstname) +
           "|" + Shown(slot::kYearOfBirth);
  });
  BrowseItems();
  ASSERT_EQ(watcher.seen.size(), 1u);
  EXPECT_EQ(watcher.seen[0],
            "        NEXT     LAST     SEARCH     UPDATE     DELETE     KEY      EXIT|"
            " NEXT - Display the next record.|Al|1950");
}

TEST_F(BrowseTest, KeyThenNextFollowsTheBirthdayRing) {
  auto& watcher = Watch([&] { return IndicatorText() + "|" + Shown(slot::kLastname); });
  // k switches the order but keeps the current item, and the next n follows the other ring from
  // there. After the second k, Moss is still shown and n leads to Young, its successor by name.
  sys.keyboard.Script({"k", "n", Key::Enter, "k", "n", "e"});
  BrowseItems();
  const std::string by_name = " KEY: Last-Firstname |";
  const std::string by_date = " KEY: Month-Day-Year |";
  // Adams (25 December) is last by birthday: the next one wraps to Young (5 January).
  EXPECT_EQ(watcher.Distinct(),
            (std::vector<std::string>{by_name + "Adams", by_date + "Adams", by_date + "Young",
                                      by_date + "Moss", by_name + "Moss", by_name + "Young"}));
}

TEST_F(BrowseTest, DeletingTheHeadMovesToItsSuccessor) {
  auto& watcher = Watch([&] { return MessageLine(); });
  // x is no answer and leaves the question standing; n then declines. The second round, D and y,
  // deletes Adams. That makes two separate questions, although three keys were read while one was
  // showing.
  sys.keyboard.Script({"d", "x", "n", "D", "y", "e"});
  BrowseItems();
  EXPECT_EQ(watcher.NonEmpty(), (std::vector<std::string>{"Delete current record [y/n]?",
                                                          "Delete current record [y/n]?"}));
  EXPECT_EQ(Header().LiveCount, 2);
  EXPECT_EQ(Header().NameHead, moss_);
  EXPECT_EQ(Header().BirthdayHead, young_);
  EXPECT_EQ(Item(moss_).BirthdayNext, young_) << "Adams was the last by birthday";
  EXPECT_EQ(Header().FreeCount, 1);
  EXPECT_EQ(Header().FreeSlots[0], adams_);
  EXPECT_EQ(CountText(), " 002 Records ");
  EXPECT_TRUE(TheBook().Changed());
}

TEST_F(BrowseTest, DeletingShowsTheSuccessorInTheOrderInForce) {
  auto& watcher = Watch([&] { return Shown(slot::kLastname); });
  // Birthday order from Adams: its successor is Young.
  sys.keyboard.Script({"k", "d", "y", "e"});
  BrowseItems();
  EXPECT_EQ(watcher.Distinct(), (std::vector<std::string>{"Adams", "Young"}));
}

TEST_F(BrowseTest, DeletingEveryItemEndsFind) {
  // No e is queued: FIND has to return by itself once the third delete leaves nothing to show.
  sys.keyboard.Script({"d", "y", "d", "y", "d", "y"});
  BrowseItems();
  EXPECT_EQ(sys.keyboard.Remaining(), 0u);
  EXPECT_EQ(Header().LiveCount, 0);
  EXPECT_EQ(CountText(), " 000 Records ");
  EXPECT_EQ(IndicatorText(), std::string(21, ' '));
  EXPECT_EQ(Shown(slot::kLastname), "");

  // Back at the main menu, FIND and LIST are refused.
  auto& watcher = Watch([&] { return MessageLine(); });
  sys.keyboard.Script({"f", Key::Space, "l", Key::Space, "q"});
  RunMainMenu(RunListCommand);
  EXPECT_EQ(watcher.NonEmpty(), (std::vector<std::string>{
                                    "Error: [001] - The database is empty, any key to continue.",
                                    "Error: [001] - The database is empty, any key to continue."}));
}

TEST_F(BrowseTest, OneItemIsItsOwnNextAndLast) {
  ResetItemTable();
  AddPerson({"Solo", "Han", 4, 5, 1977});
  auto& watcher = Watch([&] { return Shown(slot::kLastname); });
  sys.keyboard.Script({"n", "l", "e"});
  BrowseItems();
  // Compares the full list of views, because Distinct would fold three equal ones into one and
  // hide whether n and l did anything.
  EXPECT_EQ(watcher.seen, (std::vector<std::string>{"Solo", "Solo", "Solo"}));
}

TEST_F(BrowseTest, AFullFreeSlotStackRefusesDeleteUntilAnAdd) {
  ResetItemTable();
  for (int i = 0; i < 177; ++i)
    AddPerson({"Person", std::string_view("ABCDEFGHIJ").substr(i % 10, 1)});
  // Removing slots 3 to 177 puts 175 entries on the free stack and leaves two live items. A delete
  // needs a place on that stack, so the next one must be refused.
  for (SlotNo s = 3; s <= 177; ++s) TheBook().Remove(s, BookOrder::kByName);
  ASSERT_EQ(Header().FreeCount, 175);
  TheBook().SetChanged(false);
  ShowRecordCount();
  auto& watcher = Watch([&] { return MessageLine(); });
  sys.keyboard.Script({"f", "d", Key::Space, "e"});
  // The add takes one slot off the stack, 175 to 174, which makes room for the delete that
  // follows. That brings the counts back to 2 live and 175 free.
  sys.keyboard.Script({"a", "Newer", Key::Tab, "N", Key::Tab, Key::Tab, Key::Tab, Key::Tab,
                       Key::Tab, Key::Tab, "0", Key::Tab, "0", Key::Tab, "0", Key::F2, Key::Esc});
  sys.keyboard.Script({"f", "d", "y", "e", "q"});
  RunMainMenu(RunListCommand);
  EXPECT_EQ(watcher.NonEmpty(),
            (std::vector<std::string>{
                "Error: [006] - Cannot delete, add some records and retry, any key to continue.",
                "Delete current record [y/n]?"}));
  EXPECT_EQ(Header().LiveCount, 2);
  EXPECT_EQ(Header().FreeCount, 175);
}

}  // namespace
}  // namespace kinfolio::testing
