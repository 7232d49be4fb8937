/*
 * Exercises UpdateItem, both directly and through FIND's UPDATE command, on a book of three
 * people. The form starts at Lastname with the stored values in its boxes, so a script types just
 * the fields it changes and ends with F2 to store or Esc to drop. The main concern is the two
 * rings: an item whose name or birth date changes must move to its new place while keeping its
 * slot, and one whose other fields change must keep its links. Comparing the whole table with a
 * copy taken beforehand shows when nothing may have changed.
 */
#include "interactive/update.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "interactive/browse.h"
#include "interactive/interactive_fixture.h"

namespace kinfolio::testing {
namespace {

class UpdateTest : public InteractiveTest {
 protected:
  // By name the order is Adams, Moss, Zed; by birthday it is Moss (5 January), Adams (7 March),
  // Zed (25 December). The flag is cleared and the copy taken last, so that neither reflects the
  // adding of these items.
  void SetUp() override {
    InteractiveTest::SetUp();
    sys.clock.today = {2026, 6, 15, 1};
    adams_ = AddPerson({"Adams", "Al", 7, 3, 1950, "", "1 High St", "", 2000});
    moss_ = AddPerson({"Moss", "Mo", 5, 1, 1970});
    zed_ = AddPerson({"Zed", "Zo", 25, 12, 1980});
    TheBook().SetChanged(false);
    before_ = Items();
  }
  // Compares raw bytes, header and links included, so a difference that no field check would show
  // still counts.
  bool TableUnchanged() const { return std::memcmp(&before_, &Items(), sizeof(ItemTable)) == 0; }

  std::vector<SlotNo> BirthdayOrder() const {
    std::vector<SlotNo> slots;
    SlotNo at = Header().BirthdayHead;
    // The ring has no end mark, so the live count decides when to stop.
    for (int i = 0; i < Header().LiveCount; ++i, at = Item(at).BirthdayNext) slots.push_back(at);
    return slots;
  }

  SlotNo adams_ = 0, moss_ = 0, zed_ = 0;
  ItemTable before_;
};

TEST_F(UpdateTest, EscStoresNothingAndFindShowsTheStoredValuesAgain) {
  auto& watcher = Watch([&] { return Shown(slot::kLastname); });
  // The first key typed into a box replaces its stored value, hence "C" and not "AdamsC" in the
  // list of views.
  sys.keyboard.Script({"u", "Changed", Key::Tab, "x", Key::Esc, "e"});
  BrowseItems();
  EXPECT_TRUE(TableUnchanged());
  EXPECT_FALSE(TheBook().Changed());
  EXPECT_EQ(watcher.Distinct(), (std::vector<std::string>{"Adams", "C", "Ch", "Cha", "Chan",
                                                          "Chang", "Change", "Changed", "Adams"}));
}

TEST_F(UpdateTest, TheFormShowsTheItemAsFindDoes) {
  Item(adams_).Postcode = 0;
  // Draws all the fields, 0 to 10, as FIND would have done before calling UpdateItem.
  ShowItem(Item(adams_), 0, 10);
  auto& watcher = Watch([&] {
    std::string all;
    for (FieldSlot s = 0; s <= 10; ++s) all += Shown(s) + "|";
    return all + RowText(sys.screen, 23);
  });
  sys.keyboard.Script({Key::Esc});
  UpdateItem(adams_);
  ASSERT_EQ(watcher.seen.size(), 1u);
  EXPECT_EQ(watcher.seen[0],
            "Adams|Al|1 High St||0|||03|07|1950||"
            "     ◄─┘-Next Field   F2-Add Record    ESC-Exit   ↓-Next  ↑-Previous");
}

TEST_F(UpdateTest, F2AtOnceChangesNothingButMarksTheBookModified) {
  sys.keyboard.Script({Key::F2});
  UpdateItem(adams_);
  EXPECT_TRUE(TableUnchanged());
  // The flag tells that a form was accepted, not that any bytes differ.
  EXPECT_TRUE(TheBook().Changed());
}

TEST_F(UpdateTest, AnUnknownDateAndAnEmptyPostcodePassUnchanged) {
  // Moss already heads the birthday ring and an unknown date sorts first, so this direct edit
  // leaves the ring in order. It does change the table, which is why the copy is taken again.
  Item(moss_).MonthOfBirth = Item(moss_).DayOfBirth = 0;
  Item(moss_).YearOfBirth = 0;
  before_ = Items();
  sys.keyboard.Script({Key::F2});
  UpdateItem(moss_);
  EXPECT_TRUE(TableUnchanged());
}

TEST_F(UpdateTest, ChangingOnlyTheStreetKeepsTheLinks) {
  // Two Tabs lead to the street and two more to the postcode, which Ctrl-Y empties.
  sys.keyboard.Script({Key::Tab, Key::Tab, "2 Low Rd", Key::Tab, Key::Tab, Key::CtrlY, Key::F2});
  UpdateItem(adams_);
  const DataItem& item = Item(adams_);
  EXPECT_EQ(item.Street.View(), "2 Low Rd");
  EXPECT_EQ(item.Postcode, 0) << "a cleared postcode is stored as 0";
  const DataItem& old = before_[adams_];
  EXPECT_EQ(item.BirthdayNext, old.BirthdayNext);
  EXPECT_EQ(item.BirthdayPrev, old.BirthdayPrev);
  EXPECT_EQ(item.NameNext, old.NameNext);
  EXPECT_EQ(item.NamePrev, old.NamePrev);
  EXPECT_EQ(std::memcmp(&before_.Header, &Header(), sizeof(BookHeader)), 0);
  EXPECT_TRUE(TheBook().Changed());
}

TEST_F(UpdateTest, ANewSurnameMovesTheItemInTheNameOrder) {
  auto& watcher = Watch([&] { return Shown(slot::kLastname); });
  // From the new place between Moss and Zed, n leads to Zed. From the old place at the head it
  // would have led to Moss.
  sys.keyboard.Script({"u", "Young", Key::F2, "n", "e"});
  BrowseItems();
  std::vector<std::string> shown = watcher.Distinct();
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown[shown.size() - 2], "Young") << "FIND still shows the item";
  EXPECT_EQ(shown.back(), "Zed") << "NEXT follows Young's new place";
  EXPECT_EQ(NameOrder(), (std::vector<std::string>{"Moss Mo", "Young Al", "Zed Zo"}));
  EXPECT_EQ(Header().NameHead, moss_);
  EXPECT_EQ(Item(adams_).Lastname.View(), "Young") << "the item keeps its slot";
  EXPECT_EQ(Header().LiveCount, 3);
  EXPECT_EQ(Header().FreeCount, 0);
}

TEST_F(UpdateTest, ALetterCaseChangeMovesTheItemBeforeItsEquals) {
  ResetItemTable();
  const SlotNo first = AddPerson({"smith", "john"});
  const SlotNo second = AddPerson({"SMITH", "JOHN"});
  ASSERT_EQ(Header().NameHead, second);
  // The two names are equal apart from letter case, so the sort key stays the same. The item is
  // still taken out and put back, and it goes in front of its equals like a new one.
  sys.keyboard.Script({"Smith", Key::F2});
  UpdateItem(first);
  EXPECT_EQ(Header().NameHead, first);
  EXPECT_EQ(Item(first).NameNext, second);
  EXPECT_EQ(Item(first).Lastname.View(), "Smith");
}

TEST_F(UpdateTest, ANewBirthDateMovesTheItemInTheBirthdayOrder) {
  ASSERT_EQ(BirthdayOrder(), (std::vector<SlotNo>{moss_, adams_, zed_}));
  // Moss to 31 December 1970.
  sys.keyboard.Script({Key::Up, Key::Up, Key::Up, Key::Up, "12", Key::Tab, "31", Key::F2});
  UpdateItem(moss_);
  EXPECT_EQ(BirthdayOrder(), (std::vector<SlotNo>{adams_, zed_, moss_}));
  // Zed to the unknown date: first of all.
  sys.keyboard.Script(
      {Key::Up, Key::Up, Key::Up, Key::Up, "0", Key::Tab, "0", Key::Tab, "0", Key::F2});
  UpdateItem(zed_);
  EXPECT_EQ(BirthdayOrder(), (std::vector<SlotNo>{zed_, adams_, moss_}));
  EXPECT_EQ(Header().BirthdayHead, zed_);
}

TEST_F(UpdateTest, ABirthDateOfTomorrowIsRefused) {
  auto& watcher = Watch([&] { return MessageLine(); });
  // The clock stands at 15 June 2026, so 16 June is the nearest date that must be refused. Space
  // answers the message and Esc then drops the form.
  sys.keyboard.Script({Key::Up, Key::Up, Key::Up, Key::Up, "6", Key::Tab, "16", Key::Tab, "2026",
                       Key::F2, Key::Space, Key::Esc});
  UpdateItem(adams_);
  bool refused = false;
  for (const std::string& m : watcher.Distinct()) {
    refused |= m == "Error: [012] - This birthday has not occurred yet, any key to continue.";
  }
  EXPECT_TRUE(refused);
  EXPECT_TRUE(TableUnchanged());
}

TEST_F(UpdateTest, MovingAnItemWithAFullFreeSlotStackKeepsTheCounts) {
  ResetItemTable();
  for (int i = 0; i < 178; ++i) AddPerson({"P", "x"});
  // Leaves slots 1 to 3 live and 175 on the free stack, which is full. A move that freed the slot
  // and took it again would find no place there, so the counts and the stack's contents must come
  // through untouched.
  for (SlotNo s = 4; s <= 178; ++s) TheBook().Remove(s, BookOrder::kByName);
  ASSERT_EQ(Header().FreeCount, 175);
  const BookHeader header_before = Header();
  sys.keyboard.Script({"Q", Key::F2});
  UpdateItem(2);
  EXPECT_EQ(Item(2).Lastname.View(), "Q");
  EXPECT_EQ(std::memcmp(&header_before.FreeSlots, &Header().FreeSlots, kMaxFreeSlots), 0);
  EXPECT_EQ(Header().LiveCount, 3);
  EXPECT_EQ(Header().FreeCount, 175);
  // Slot 2 now sorts behind the two remaining "P x" items.
  EXPECT_EQ(NameOrder(), (std::vector<std::string>{"P x", "P x", "Q x"}));
}

}  // namespace
}  // namespace kinfolio::testing
