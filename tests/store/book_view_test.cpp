/*
 * Checks what a book does with its table of records: adding, updating, removing, reading people in
 * name or birthday order, and copying. Most tests work on a FreshBook, whose table is apart from
 * that of TheBook(), the one book shared by the whole run and tied to ModifiedFlag. A test that
 * touches the shared book resets it first and again at the end, so nothing carries over to the
 * next test. Results are compared as names read along an order, as slots, or as the raw bytes of a
 * whole table.
 */
#include "store/book_view.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "support/book_fixture.h"

namespace kinfolio {
namespace {

using testing::PersonItem;

// The book in `order` as "Last First" words joined with ", ".
std::string Names(const BookView& book, BookOrder order) {
  std::string text;
  book.Walk(order, [&text](SlotNo, const DataItem& person) {
    if (!text.empty()) text += ", ";
    text += std::string(person.Lastname.View()) + " " + std::string(person.Firstname.View());
  });
  return text;
}

// Takes in the header, the free-slot stack and the ring links as well as the people's fields, so
// two tables match only if their slots were used and threaded alike.
std::string Bytes(const ItemTable& table) {
  return {reinterpret_cast<const char*>(&table), sizeof(ItemTable)};
}

TEST(BookView, AFreshBookIsEmptyUnchangedAndApartFromTheRunsBook) {
  ResetItemTable();
  FreshBook book;
  EXPECT_TRUE(book.IsEmpty());
  EXPECT_FALSE(book.Changed());
  EXPECT_EQ(book.Table().Header.RecordKind, kHeaderRecord);
  // Slots are numbered from 1, which leaves 0 to mean that there is nobody.
  EXPECT_EQ(book.First(BookOrder::kByName), 0);

  book.Add(PersonItem("Lee", "Ann", 12, 4, 1985));
  EXPECT_EQ(book.Count(), 1);
  EXPECT_TRUE(book.Changed());
  EXPECT_EQ(TheBook().Count(), 0) << "the run's book is another table";
  EXPECT_FALSE(ModifiedFlag);

  TheBook().Add(PersonItem("Kim", "Bo", 1, 1, 1990));
  EXPECT_TRUE(ModifiedFlag) << "the run's book changes ModifiedFlag";
  EXPECT_EQ(Names(book, BookOrder::kByName), "Lee Ann");
  ResetItemTable();
}

TEST(BookView, AddThreadsEachPersonIntoBothOrders) {
  FreshBook book;
  // Birthdays sort by month, then day, then year: Young's December date comes last although 1950
  // is earlier than Adams's 1960, while Lee and Adams share 5 March, so 1940 goes before 1960.
  const SlotNo young = book.Add(PersonItem("Young", "Al", 1, 12, 1950));
  const SlotNo adams = book.Add(PersonItem("Adams", "Bo", 5, 3, 1960));
  const SlotNo lee = book.Add(PersonItem("Lee", "Cy", 5, 3, 1940));
  EXPECT_EQ(std::vector<SlotNo>({young, adams, lee}), std::vector<SlotNo>({1, 2, 3}));
  EXPECT_EQ(Names(book, BookOrder::kByName), "Adams Bo, Lee Cy, Young Al");
  EXPECT_EQ(Names(book, BookOrder::kByBirthday), "Lee Cy, Adams Bo, Young Al");
  EXPECT_EQ(book.Next(BookOrder::kByName, young), adams) << "after the last comes the first";
  EXPECT_EQ(book.Previous(BookOrder::kByBirthday, lee), young);
  EXPECT_EQ(book.Person(lee).RecordKind, kItemRecord);
}

TEST(BookView, UpdateKeepsTheSlotAndMovesOnlyForANewNameOrDate) {
  FreshBook book;
  const SlotNo adams = book.Add(PersonItem("Adams", "Al", 1, 1, 1950));
  book.Add(PersonItem("Brown", "Bo", 2, 2, 1960));
  book.Add(PersonItem("Cole", "Cy", 3, 3, 1970));
  // The three additions have set the flag; clearing it makes sure that the check below sees the
  // update's own change.
  book.SetChanged(false);

  // Starts from the stored record, so name and birth date stay equal and only the street differs.
  // Neither order is affected, and the person need not be threaded again.
  DataItem moved_in_place = book.Person(adams);
  moved_in_place.Street = "1 High St";
  const DataItem before = book.Person(adams);
  book.Update(adams, moved_in_place);
  EXPECT_TRUE(book.Changed());
  EXPECT_EQ(book.Person(adams).Street.View(), "1 High St");
  EXPECT_EQ(book.Person(adams).NameNext, before.NameNext) << "the links are untouched";
  EXPECT_EQ(book.Person(adams).BirthdayPrev, before.BirthdayPrev);

  book.SetChanged(false);
  book.Update(adams, book.Person(adams));
  EXPECT_TRUE(book.Changed()) << "an update with nothing new is still a change";

  // Adams was first in both orders, and the new name and the date 9 September put the same slot
  // last in both.
  book.Update(adams, PersonItem("Young", "Al", 9, 9, 1950));
  EXPECT_EQ(book.Person(adams).Lastname.View(), "Young") << "the person keeps the slot";
  EXPECT_EQ(book.Count(), 3);
  EXPECT_EQ(Names(book, BookOrder::kByName), "Brown Bo, Cole Cy, Young Al");
  EXPECT_EQ(Names(book, BookOrder::kByBirthday), "Brown Bo, Cole Cy, Young Al");
}

// The update of a name must leave the same bytes as taking the person out (which frees the slot
// and writes it on the free-slot stack) and adding them again, as the data file had it.
TEST(BookView, UpdateLeavesTheBytesOfRemoveAndAdd) {
  ResetItemTable();
  BookView& run = TheBook();
  run.Add(PersonItem("Adams", "Al", 1, 1, 1950));
  const SlotNo gone = run.Add(PersonItem("Brown", "Bo", 2, 2, 1960));
  const SlotNo moved = run.Add(PersonItem("Cole", "Cy", 3, 3, 1970));
  run.Remove(gone, BookOrder::kByName);
  // The copy must be taken here, after slot 2 is freed and before slot 3 is, so that both ways of
  // moving Cole start from equal bytes with one entry on the free-slot stack.
  FreshBook copy(run);

  const DataItem person = PersonItem("Aaron", "Cy", 4, 4, 1971);
  run.Remove(moved, BookOrder::kByName);
  // Removing pushed slot 3 above slot 2, so the addition takes 3 again. With any other slot the
  // byte comparison below would be pointless, hence the ASSERT.
  ASSERT_EQ(run.Add(person), moved);

  copy.Update(moved, person);
  EXPECT_EQ(Bytes(copy.Table()), Bytes(Items()));
  ResetItemTable();
}

TEST(BookView, RemoveFreesTheSlotAndGivesTheSuccessorInTheOrder) {
  FreshBook book;
  const SlotNo adams = book.Add(PersonItem("Adams", "Al", 9, 9, 1950));
  const SlotNo brown = book.Add(PersonItem("Brown", "Bo", 1, 1, 1960));
  const SlotNo cole = book.Add(PersonItem("Cole", "Cy", 5, 5, 1970));
  book.SetChanged(false);
  EXPECT_EQ(book.Remove(brown, BookOrder::kByName), cole);
  EXPECT_TRUE(book.Changed());
  EXPECT_EQ(Names(book, BookOrder::kByName), "Adams Al, Cole Cy");
  EXPECT_EQ(book.Remove(adams, BookOrder::kByBirthday), cole) << "after the last, the first";
  EXPECT_EQ(book.Count(), 1);
  // Brown's slot 2 was freed first and Adams's slot 1 after it, so slot 1 is on top of the stack
  // and is handed out before 2.
  EXPECT_EQ(book.Add(PersonItem("Dunn", "Di", 1, 1, 1)), adams)
      << "the slot freed last comes first";
  EXPECT_TRUE(book.CanRemove());
}

TEST(BookView, ACopyIsASecondBookThatKeepsWhatItWas) {
  FreshBook book;
  book.Add(PersonItem("Adams", "Al", 1, 1, 1950));
  const SlotNo brown = book.Add(PersonItem("Brown", "Bo", 2, 2, 1960));
  const FreshBook snapshot(book);
  // The source has been changed by its two additions, but the copy starts with a clear flag of its
  // own although its table holds the same bytes.
  EXPECT_FALSE(snapshot.Changed());
  EXPECT_EQ(Bytes(snapshot.Table()), Bytes(book.Table()));

  book.Update(brown, PersonItem("Brown", "Bob", 2, 2, 1960));
  book.Add(PersonItem("Cole", "Cy", 3, 3, 1970));
  EXPECT_EQ(Names(snapshot, BookOrder::kByName), "Adams Al, Brown Bo");
  EXPECT_EQ(Names(book, BookOrder::kByName), "Adams Al, Brown Bob, Cole Cy");
  // Index 0 is Adams and index 1 is Brown in both lists; the size checks guard that indexing.
  // Adding Cole in slot 3 puts a new last person before Adams in the ring, so Adams's backward
  // links go from 2 to 3 in the book but not in the snapshot.
  const std::vector<DataItem> before = snapshot.People(BookOrder::kByName);
  const std::vector<DataItem> after = book.People(BookOrder::kByName);
  ASSERT_EQ(before.size(), 2u);
  ASSERT_EQ(after.size(), 3u);
  // The fields (all but the four ring links at the end) of Adams are the same.
  EXPECT_EQ(std::memcmp(&before[0], &after[0], offsetof(DataItem, BirthdayNext)), 0);
  EXPECT_NE(before[1].Firstname.View(), after[1].Firstname.View());
}

}  // namespace
}  // namespace kinfolio
