#pragma once
// The book as its users see it: people added, updated and removed, walked in either order, and
// whether the book holds changes that are not saved. A view works on one item table; the run's
// book is TheBook(), over the process-wide table that the data file is loaded into and saved
// from. A FreshBook has a table of its own: an empty book, or a copy of another one to compare
// the book with later.

#include <memory>
#include <vector>

#include "store/book.h"
#include "store/rings.h"

namespace kinfolio {

class BookView {
 public:
  BookView(ItemTable& table, bool& changed) : table_(&table), changed_(&changed) {}

  // People in the book, 0..255.
  int Count() const { return table_->Header.LiveCount; }
  bool IsEmpty() const { return Count() == 0; }
  // No room for another person.
  bool IsFull() const { return Count() >= kMaxItems; }
  // A removal would need a free-slot stack entry beyond the last.
  bool CanRemove() const { return RemovalRoom() > 0; }
  // How many removals the free-slot stack has room for.
  int RemovalRoom() const { return kMaxFreeSlots - table_->Header.FreeCount; }

  // True while the book holds changes that are not in the data file.
  bool Changed() const { return *changed_; }
  // After the book is loaded or saved (false), or when a fatal end must not save it (false).
  void SetChanged(bool changed) { *changed_ = changed; }

  // The person in `slot`, as stored.
  const DataItem& Person(SlotNo slot) const { return (*table_)[slot]; }
  // The same, marked as worked on (a walk along a ring visits it).
  const DataItem& Visit(SlotNo slot);

  // The first person in `order` (0 in an empty book), and the neighbours of `slot` in it; after
  // the last comes the first.
  SlotNo First(BookOrder order) const { return RingHead(*table_, order); }
  SlotNo Next(BookOrder order, SlotNo slot) const { return RingNext(*table_, order, slot); }
  SlotNo Previous(BookOrder order, SlotNo slot) const { return RingPrevious(*table_, order, slot); }

  // Stores a new person (its fields; the links are the book's) in a slot of its own and threads
  // it into both orders; the book has changed. Requires !IsFull(). Returns the slot.
  SlotNo Add(const DataItem& person);
  // Replaces the fields of the person in `slot`; a changed name or birth date moves them to
  // their new places in both orders, and the slot stays theirs. The book has changed, whether or
  // not a field did.
  void Update(SlotNo slot, const DataItem& person);
  // Takes the person out of both orders and frees their slot; returns their successor in
  // `order`. The book has changed. Requires CanRemove().
  SlotNo Remove(SlotNo slot, BookOrder order);
  // Copies the person's fields into `slot` and keeps its ring links: for a caller that puts the
  // person in the rings itself (Update does).
  void StoreFields(SlotNo slot, const DataItem& person);

  // Calls visit(slot, person) for every person once, in `order`, from the first.
  template <typename Visit>
  void Walk(BookOrder order, Visit visit) const {
    SlotNo slot = First(order);
    for (int i = 0; i < Count(); ++i) {
      visit(slot, Person(slot));
      slot = Next(order, slot);
    }
  }
  // Everyone, in `order`.
  std::vector<DataItem> People(BookOrder order) const;

  // The table itself, for the store's own loading, saving and checking.
  const ItemTable& Table() const { return *table_; }

 protected:
  ItemTable& MutableTable() { return *table_; }

 private:
  ItemTable* table_;
  bool* changed_;
};

// The run's book: the process-wide item table and ModifiedFlag.
BookView& TheBook();

namespace book_detail {
// The table and the flag of a FreshBook, made before the view that points at them.
struct OwnTable {
  std::unique_ptr<ItemTable> Owned = std::make_unique<ItemTable>();
  bool ChangedFlag = false;
};
}  // namespace book_detail

// A book with a table of its own.
class FreshBook : private book_detail::OwnTable, public BookView {
 public:
  // An empty book that has not changed.
  FreshBook();
  // A copy of `other` as it stands now (its people, slots and links), not changed.
  explicit FreshBook(const BookView& other);
  FreshBook(const FreshBook& other) : FreshBook(static_cast<const BookView&>(other)) {}
  FreshBook& operator=(const FreshBook&) = delete;
};

}  // namespace kinfolio
