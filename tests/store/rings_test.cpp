/*
 * Checks the two rings, one by birthday and one by name, that link the people of the run's book
 * through slot numbers in their records, each ring starting from a head in the header. Tests add
 * people in a chosen sequence, sometimes remove one, and compare the rings, read from their heads
 * as text, with the expected order. The book is shared, so the fixture resets it before a test and
 * checks the soundness of the whole book after it. The last two tests look at the name key and the
 * date comparison alone, without the book.
 */
#include "store/rings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/book_file.h"
#include "store/book_view.h"
#include "store/check.h"
#include "store/store_support.h"

namespace kinfolio {
namespace {

using testing::AddPerson;
using testing::Person;
using testing::RingText;

class RingTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetItemTable(); }
  // Runs after every test of this fixture and of those derived from it, so a test that compares
  // only a few links still fails if it leaves the book unsound; `why` carries the reason into the
  // message.
  void TearDown() override {
    std::string why;
    EXPECT_TRUE(BookIsSound(&why)) << why;
  }
};

TEST_F(RingTest, FirstItemIsBothHeadsAndLinksToItself) {
  // A new book gives out slot 1 first. The odd kind planted there shows, by the check for 0 at the
  // end, that adding a person writes the kind itself and does not rely on what the slot held.
  Item(1).RecordKind = 9;
  const SlotNo slot = AddPerson({"Brown", "Ann", 3, 4, 1950});
  EXPECT_EQ(Header().BirthdayHead, slot);
  EXPECT_EQ(Header().NameHead, slot);
  const DataItem& item = Item(slot);
  EXPECT_EQ(item.BirthdayNext, slot);
  EXPECT_EQ(item.BirthdayPrev, slot);
  EXPECT_EQ(item.NameNext, slot);
  EXPECT_EQ(item.NamePrev, slot);
  EXPECT_EQ(item.RecordKind, 0);
}

// The expected rings are in the format of RingText: the birthday ring has a date after each name,
// the name ring has none.
struct OrderCase {
  // CaseName builds the test's name from the letters and digits of this text, so no two cases of a
  // suite may have texts that agree in them.
  const char* what;
  std::vector<Person> added;  // in this order
  const char* birthday_ring;
  const char* name_ring;
};

class RingOrderTest : public RingTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(RingOrderTest, RingsFromTheirHeads) {
  // The sequence matters, because among equal dates or equal name keys the person added last comes
  // first.
  for (const Person& p : GetParam().added) AddPerson(p);
  EXPECT_EQ(RingText(BookOrder::kByBirthday), GetParam().birthday_ring);
  EXPECT_EQ(RingText(BookOrder::kByName), GetParam().name_ring);
}

// Where everyone is undated, all dates are equal and the birthday ring is simply the reverse of
// the adding sequence. In the first case D has A's date and goes before it, while C's 1960 falls
// between 1950 and 1970. Undated people have month 0 and so precede January. In the last case
// bytes such as 0x9B would be negative as signed characters and sort before Z. Its literal is
// split after \x9B because the following "e" is a hex digit and would be read as part of the
// escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, RingOrderTest,
    ::testing::Values(
        OrderCase{"same day: a year between goes between, an equal year goes first",
                  {{"A", "", 12, 3, 1950},
                   {"B", "", 12, 3, 1970},
                   {"C", "", 12, 3, 1960},
                   {"D", "", 12, 3, 1950}},
                  "D/12.3.1950, A/12.3.1950, C/12.3.1960, B/12.3.1970",
                  "A, B, C, D"},
        OrderCase{"undated items come first, the newest undated first of all",
                  {{"A", "", 1, 1, 1990},
                   {"B", "", 0, 0, 0},
                   {"C", "", 31, 12, 1900},
                   {"D", "", 0, 0, 0}},
                  "D/0.0.0, B/0.0.0, A/1.1.1990, C/31.12.1900",
                  "A, B, C, D"},
        OrderCase{"month before day before year",
                  {{"A", "", 2, 2, 1900},
                   {"B", "", 1, 3, 1800},
                   {"C", "", 30, 1, 2000},
                   {"D", "", 1, 2, 2001}},
                  "C/30.1.2000, D/1.2.2001, A/2.2.1900, B/1.3.1800",
                  "A, B, C, D"},
        OrderCase{"equal name keys: the one added last comes first",
                  {{"de Vries", "Jan", 1, 1, 1901},
                   {"DE VRIES", "JAN", 1, 1, 1902},
                   {"De Vries", "jan", 1, 1, 1903}},
                  "de Vries Jan/1.1.1901, DE VRIES JAN/1.1.1902, De Vries jan/1.1.1903",
                  "De Vries jan, DE VRIES JAN, de Vries Jan"},
        OrderCase{"no separator in the key: SMITHEANN before SMITHJOHN",
                  {{"Smith", "John", 0, 0, 0}, {"Smithe", "Ann", 0, 0, 0}},
                  "Smithe Ann/0.0.0, Smith John/0.0.0",
                  "Smithe Ann, Smith John"},
        OrderCase{
            "a shorter key that begins the other is smaller; a blank below letters and digits",
            {{"Smith", "A", 0, 0, 0},
             {"Smith", "", 0, 0, 0},
             {"Smith", "0", 0, 0, 0},
             {"Smith", " Z", 0, 0, 0}},
            "Smith  Z/0.0.0, Smith 0/0.0.0, Smith/0.0.0, Smith A/0.0.0",
            "Smith, Smith  Z, Smith 0, Smith A"},
        OrderCase{"accented letters sort as their base letters, case ignored",
                  {{"Zorn", "", 0, 0, 0},
                   {"\x90lise", "", 0, 0, 0},
                   {"eliot", "", 0, 0, 0},
                   {"Ernst", "", 0, 0, 0},
                   {"Muller", "", 0, 0, 0},
                   {"M\x81ller", "", 0, 0, 0},
                   {"Mueller", "", 0, 0, 0},
                   {"Gro\xE1", "", 0, 0, 0},
                   {"Grot", "", 0, 0, 0},
                   {"gros", "", 0, 0, 0}},
                  "gros/0.0.0, Grot/0.0.0, Gro\xE1/0.0.0, Mueller/0.0.0, M\x81ller/0.0.0, "
                  "Muller/0.0.0, Ernst/0.0.0, eliot/0.0.0, \x90lise/0.0.0, Zorn/0.0.0",
                  "eliot, \x90lise, Ernst, gros, Gro\xE1, Grot, Mueller, M\x81ller, Muller, Zorn"},
        OrderCase{"bytes compare unsigned: symbols and Greek letters after the letters",
                  {{"\xE0lpha", "", 0, 0, 0},
                   {"Zorn", "", 0, 0, 0},
                   {"\x9B"
                    "ent",
                    "", 0, 0, 0}},
                  "\x9B"
                  "ent/0.0.0, Zorn/0.0.0, \xE0lpha/0.0.0",
                  "Zorn, \x9B"
                  "ent, \xE0lpha"}),
    testing::CaseName());

// In a ring, the place after the last person is also the place before the head, so the links alone
// can't tell an append from a new first person. Only the head shows it: it must stay on A while C
// is linked between B and A.
TEST_F(RingTest, AppendingAfterEveryItemKeepsTheHead) {
  const SlotNo first = AddPerson({"A", "", 1, 1, 1990});
  AddPerson({"B", "", 5, 6, 1990});
  const SlotNo last = AddPerson({"C", "", 31, 12, 1990});
  EXPECT_EQ(Header().BirthdayHead, first);
  EXPECT_EQ(Item(first).BirthdayPrev, last);
  EXPECT_EQ(Item(last).BirthdayNext, first);
}

// Only the items that an insertion's walks visit or whose links it changes get kind 0.
TEST_F(RingTest, InsertionMarksTheItemsItTouches) {
  const SlotNo a = AddPerson({"A", "", 1, 1, 1990});
  const SlotNo b = AddPerson({"B", "", 5, 2, 1990});
  const SlotNo c = AddPerson({"C", "", 1, 12, 1990});
  // Marks all three with a kind that adding does not write, so a 0 found afterwards shows which
  // records the next insertion has touched.
  for (const SlotNo s : {a, b, c}) Item(s).RecordKind = 9;
  AddPerson({"AA", "", 1, 2, 1990});  // birthday walk: A, B; name walk: A, B
  EXPECT_EQ(Item(a).RecordKind, 0);
  EXPECT_EQ(Item(b).RecordKind, 0);
  // Both walks stop at B, since 1 February is before 5 February and AA sorts before B. The new
  // person is linked between A and B, so C is neither visited nor relinked.
  EXPECT_EQ(Item(c).RecordKind, 9);
}

// The order does not affect which rings the person leaves, which is always both; it decides whose
// successor becomes the current item.
struct RemoveCase {
  const char* what;
  const char* removed;  // last name of the item removed
  BookOrder order;
  const char* birthday_ring;
  const char* name_ring;
  const char* current_after;  // last name of the current item after the removal
};

class RemoveTest : public RingTest, public ::testing::WithParamInterface<RemoveCase> {};

// Birthday order Ann, Cid, Bob; name order Ann, Bob, Cid.
TEST_P(RemoveTest, RemovesFromBothRingsAndMovesCurrent) {
  AddPerson({"Ann", "", 1, 1, 1990});
  AddPerson({"Bob", "", 1, 9, 1990});
  AddPerson({"Cid", "", 1, 5, 1990});
  SlotNo current = 0;
  // The book was new, so the three people are in slots 1 to 3. If no name matched, `current` would
  // stay 0, which is no person's slot.
  for (SlotNo s = 1; s <= 3; ++s) {
    if (Item(s).Lastname.View() == GetParam().removed) current = s;
  }
  // Kept apart because `current` is overwritten with the successor below, while the free-slot
  // stack must hold the slot that was removed.
  const SlotNo removed = current;
  // Adding the people has set the flag, so without this the check for a change would pass whatever
  // Remove did.
  TheBook().SetChanged(false);

  current = TheBook().Remove(current, GetParam().order);

  EXPECT_EQ(RingText(BookOrder::kByBirthday), GetParam().birthday_ring);
  EXPECT_EQ(RingText(BookOrder::kByName), GetParam().name_ring);
  EXPECT_EQ(Item(current).Lastname.View(), GetParam().current_after);
  EXPECT_TRUE(TheBook().Changed());
  EXPECT_EQ(Header().LiveCount, 2);
  EXPECT_EQ(Header().FreeCount, 1);
  EXPECT_EQ(Header().FreeSlots[0], removed);
}

// The two cases that remove Bob leave the same rings and differ only in the successor: by birthday
// Bob is last and the ring wraps to Ann, by name Cid follows him. Removing Ann moves the two heads
// to different people, Cid by birthday and Bob by name.
INSTANTIATE_TEST_SUITE_P(
    Cases, RemoveTest,
    ::testing::Values(RemoveCase{"head of both rings", "Ann", BookOrder::kByBirthday,
                                 "Cid/1.5.1990, Bob/1.9.1990", "Bob, Cid", "Cid"},
                      RemoveCase{"head of neither ring", "Cid", BookOrder::kByName,
                                 "Ann/1.1.1990, Bob/1.9.1990", "Ann, Bob", "Ann"},
                      RemoveCase{"last in birthday order wraps to the head", "Bob",
                                 BookOrder::kByBirthday, "Ann/1.1.1990, Cid/1.5.1990", "Ann, Cid",
                                 "Ann"},
                      RemoveCase{"same item in name order", "Bob", BookOrder::kByName,
                                 "Ann/1.1.1990, Cid/1.5.1990", "Ann, Cid", "Cid"}),
    testing::CaseName());

TEST_F(RingTest, RemovingTheOnlyItemAndAddingAgainReusesItsSlot) {
  AddPerson({"Old", "", 0, 0, 0});
  const SlotNo only = AddPerson({"Only", "", 2, 2, 1980});
  TheBook().Remove(1, BookOrder::kByName);
  ASSERT_EQ(Header().LiveCount, 1);

  // The only person is their own successor, so Remove returns the slot it has just freed. The
  // heads keep that number too, which means that an empty book must be recognised by LiveCount and
  // not by its heads.
  const SlotNo current = TheBook().Remove(only, BookOrder::kByBirthday);
  EXPECT_EQ(Header().LiveCount, 0);
  EXPECT_EQ(Header().FreeCount, 2);
  EXPECT_EQ(current, only);
  EXPECT_EQ(Header().BirthdayHead, only);
  EXPECT_EQ(Header().NameHead, only);

  // The stack holds slot 1 below slot 2, so the new person gets 2, the slot the heads still name.
  // The links must nevertheless be set afresh, to the person alone in both rings.
  const SlotNo again = AddPerson({"New", "", 3, 3, 1981});
  EXPECT_EQ(again, only);
  EXPECT_EQ(Header().BirthdayHead, again);
  EXPECT_EQ(Header().NameHead, again);
  EXPECT_EQ(Item(again).NameNext, again);
  EXPECT_EQ(Item(again).BirthdayPrev, again);
}

// Here \x84 becomes A and \x82 becomes E, while \xE0, the hyphen, the blanks and the digit stay as
// they are. Nothing is put between the last and the first name.
TEST(NameKeyTest, LastnameThenFirstnameInBaseLettersWithoutCase) {
  EXPECT_EQ(NameKey(testing::PersonItem("de Vries-\x84\xE0", "j\x82n 2")), "DE VRIES-A\xE0JEN 2");
}

// True for equal dates, which fits the rings, where a new person goes before those with the same
// date. The final check shows the weight of the parts: February precedes March even with day 31
// and year 9999 against day 1 and year 0, as the year counts only when month and day are equal.
TEST(BirthDateNotAfterTest, EqualDatesAreNotAfter) {
  const BirthDate day{12, 3, 1950};
  EXPECT_TRUE(BirthDateNotAfter(day, day));
  EXPECT_TRUE(BirthDateNotAfter({0, 0, 0}, day));
  EXPECT_FALSE(BirthDateNotAfter(day, {0, 0, 0}));
  EXPECT_TRUE(BirthDateNotAfter({12, 3, 1949}, day));
  EXPECT_FALSE(BirthDateNotAfter({12, 3, 1951}, day));
  EXPECT_TRUE(BirthDateNotAfter({31, 2, 9999}, {1, 3, 0}));
}

}  // namespace
}  // namespace kinfolio
