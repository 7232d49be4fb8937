#pragma once
// The birthday ring and the name ring: two circular doubly linked lists through the item table.

#include <cstdint>
#include <string>

#include "store/book.h"

namespace kinfolio {

// The two orders of the book: by name (the name ring) and by birthday (the birthday ring).
enum class BookOrder : std::uint8_t { kByName, kByBirthday };

// The other order: name for birthday, birthday for name.
BookOrder OtherOrder(BookOrder order);
// The first item of the book in this order (0 in an empty book).
SlotNo RingHead(BookOrder order);
// The item after `slot` in this order; after the last comes the first.
SlotNo RingNext(BookOrder order, SlotNo slot);
// The item before `slot` in this order; before the first comes the last.
SlotNo RingPrevious(BookOrder order, SlotNo slot);

// True when A is not after B in birthday order (month, day, year; equal gives true).
bool BirthDateNotAfter(const BirthDate& a, const BirthDate& b);
// Lastname followed by Firstname, each byte as its base letter without case (kCp437Fold).
std::string NameKey(SlotNo slot);
// Threads an allocated, filled item into both rings, in front of every equal key.
void LinkItem(SlotNo slot);
// Takes the current item out of both rings, releases its slot, moves `current` to its successor
// in `order` and sets ModifiedFlag.
void RemoveItem(SlotNo& current, BookOrder order);

}  // namespace kinfolio
