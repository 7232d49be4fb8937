#include "store/book_view.h"

namespace kinfolio {

namespace {

bool MovesInTheRings(const DataItem& before, const DataItem& after) {
  return before.Lastname.View() != after.Lastname.View() ||
         before.Firstname.View() != after.Firstname.View() ||
         before.GetBirthDate() != after.GetBirthDate();
}

}  // namespace

const DataItem& BookView::Visit(SlotNo slot) {
  DataItem& item = MutableTable()[slot];
  MarkTouched(item);
  return item;
}

void BookView::StoreFields(SlotNo slot, const DataItem& person) {
  DataItem& item = MutableTable()[slot];
  const DataItem links = item;
  item = person;
  MarkTouched(item);
  item.BirthdayNext = links.BirthdayNext;
  item.BirthdayPrev = links.BirthdayPrev;
  item.NameNext = links.NameNext;
  item.NamePrev = links.NamePrev;
}

SlotNo BookView::Add(const DataItem& person) {
  const SlotNo slot = AllocateSlot(MutableTable());
  StoreFields(slot, person);
  LinkItem(MutableTable(), slot);
  SetChanged(true);
  return slot;
}

void BookView::Update(SlotNo slot, const DataItem& person) {
  if (MovesInTheRings(Person(slot), person)) {
    // Out of both rings and in again at the new places; the slot comes straight back off the
    // free-slot stack, so the person keeps it.
    RemoveFromBook(MutableTable(), slot, BookOrder::kByName);
    const SlotNo again = AllocateSlot(MutableTable());
    StoreFields(again, person);
    LinkItem(MutableTable(), again);
  } else {
    StoreFields(slot, person);
  }
  SetChanged(true);
}

SlotNo BookView::Remove(SlotNo slot, BookOrder order) {
  const SlotNo next = RemoveFromBook(MutableTable(), slot, order);
  SetChanged(true);
  return next;
}

std::vector<DataItem> BookView::People(BookOrder order) const {
  std::vector<DataItem> people;
  people.reserve(static_cast<std::size_t>(Count()));
  Walk(order, [&people](SlotNo, const DataItem& person) { people.push_back(person); });
  return people;
}

BookView& TheBook() {
  static BookView book(Items(), ModifiedFlag);
  return book;
}

FreshBook::FreshBook() : BookView(*Owned, ChangedFlag) {
  // An empty book, as ResetItemTable makes one: a made table is all zero, its header too.
  Owned->Header.RecordKind = kHeaderRecord;
}

FreshBook::FreshBook(const BookView& other) : BookView(*Owned, ChangedFlag) {
  *Owned = other.Table();
}

}  // namespace kinfolio
