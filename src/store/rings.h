#pragma once
// The birthday ring and the name ring: two circular doubly linked lists through the item table.

#include <cstdint>
#include <string>

#include "store/book.h"

namespace kinfolio {

// The two orders of the book: by name (the name ring) and by birthday (the birthday ring).
enum class BookOrder : std::uint8_t { kByName, kByBirthday };

// One ring: its head in the header and the two links it has in each item.
struct Ring {
  SlotNo BookHeader::*head;
  SlotNo DataItem::*next;
  SlotNo DataItem::*prev;
};

// The ring of an order.
const Ring& RingOf(BookOrder order);

// The other order: name for birthday, birthday for name.
BookOrder OtherOrder(BookOrder order);
// The first item of the book in this order (0 in an empty book).
SlotNo RingHead(const ItemTable& table, BookOrder order);
// The item after `slot` in this order; after the last comes the first.
SlotNo RingNext(const ItemTable& table, BookOrder order, SlotNo slot);
// The item before `slot` in this order; before the first comes the last.
SlotNo RingPrevious(const ItemTable& table, BookOrder order, SlotNo slot);
// The same in the process-wide table.
SlotNo RingHead(BookOrder order);
SlotNo RingNext(BookOrder order, SlotNo slot);
SlotNo RingPrevious(BookOrder order, SlotNo slot);

// True when A is not after B in birthday order (month, day, year; equal gives true).
bool BirthDateNotAfter(const BirthDate& a, const BirthDate& b);
// Lastname followed by Firstname, each byte as its base letter without case (kCp437Fold). It
// orders the name ring, so it keeps every byte (blanks, a first name "-") that the listing's
// order has always shown; telling people apart is exchange's PersonKey.
std::string NameKey(SlotNo slot);
// Threads an allocated, filled item into both rings, in front of every equal key.
void LinkItem(ItemTable& table, SlotNo slot);
void LinkItem(SlotNo slot);  // in the process-wide table
// Takes the item out of both rings and releases its slot; returns its successor in `order`.
SlotNo RemoveFromBook(ItemTable& table, SlotNo slot, BookOrder order);
// The same in the process-wide table: moves `current` to the successor and sets ModifiedFlag.
void RemoveItem(SlotNo& current, BookOrder order);

}  // namespace kinfolio
