#include "store/book.h"

#include <algorithm>
#include <bit>

namespace kinfolio {

namespace {

// A record whose bytes are all zero when it is made empty. An item table of such records is
// all zero, and the compiler puts it in zero-filled memory (.bss), which the program's start maps
// without reading 46 KB of initialised data.
template <typename Record>
constexpr bool StartsAllZero() {
  const auto bytes = std::bit_cast<std::array<std::uint8_t, sizeof(Record)>>(Record{});
  return std::ranges::all_of(bytes, [](std::uint8_t byte) { return byte == 0; });
}
static_assert(StartsAllZero<BookHeader>() && StartsAllZero<DataItem>());

constinit ItemTable table;
// A release onto a full stack (only the release-and-allocate pair of an update does that) keeps
// its slot here for the allocation that follows at once, in whichever table.
SlotNo beyond_full_stack = 0;
}  // namespace

ItemTable& Items() {
  return table;
}
BookHeader& Header() {
  return table.Header;
}
DataItem& Item(SlotNo slot) {
  return table[slot];
}

void ResetItemTable() {
  table = ItemTable{};
  beyond_full_stack = 0;
  table.Header.RecordKind = kHeaderRecord;
  ModifiedFlag = false;
}

SlotNo AllocateSlot(ItemTable& book) {
  BookHeader& header = book.Header;
  ++header.LiveCount;
  if (header.FreeCount > 0) {
    --header.FreeCount;
    if (header.FreeCount == kMaxFreeSlots) return beyond_full_stack;
    return header.FreeSlots[header.FreeCount];  // the entry that was on top
  }
  return header.LiveCount;
}

void ReleaseSlot(ItemTable& book, SlotNo slot) {
  BookHeader& header = book.Header;
  --header.LiveCount;
  if (header.FreeCount == kMaxFreeSlots) {
    beyond_full_stack = slot;
  } else {
    header.FreeSlots[header.FreeCount] = slot;
  }
  ++header.FreeCount;
}

}  // namespace kinfolio
