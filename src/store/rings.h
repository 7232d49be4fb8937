#pragma once
// The birthday ring and the name ring: two circular doubly linked lists through the item table.

#include <cstdint>
#include <string>

#include "store/book.h"

namespace kinfolio {

// 0 birthday order (BirthdayRing), 1 name order (NameRing).
using BrowseOrder = std::uint8_t;
inline constexpr BrowseOrder kBirthdayOrder = 0;
inline constexpr BrowseOrder kNameOrder = 1;

// True when A is not after B in birthday order (month, day, year; equal gives true).
bool BirthDateNotAfter(const BirthDate& a, const BirthDate& b);
// Lastname followed by Firstname, each byte as its base letter without case (kCp437Fold).
std::string NameKey(SlotNo slot);
// Threads an allocated, filled item into both rings, in front of every equal key.
void LinkItem(SlotNo slot);
// Takes the current item out of both rings, releases its slot, moves `current` to its successor
// in `order` and sets ModifiedFlag.
void RemoveItem(SlotNo& current, BrowseOrder order);

}  // namespace kinfolio
