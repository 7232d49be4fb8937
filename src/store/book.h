#pragma once
// The book in memory: 256 records of 180 bytes, the header in record 0 and the items in slots
// 1..255. The data file is a byte image of the first records of this table.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "store/birth_date.h"

namespace kinfolio {

using SlotNo = std::uint8_t;

inline constexpr std::size_t kRecordSize = 180;
inline constexpr int kMaxItems = 255;
inline constexpr int kMaxFreeSlots = 175;

// A text of at most N characters: a length byte and N character bytes, of which only the first
// `length` count. A length byte beyond N is read as N.
template <std::size_t N>
struct PascalText {
  static constexpr std::size_t kCapacity = N;

  std::uint8_t Length = 0;
  std::array<char, N> Chars{};

  std::string_view View() const { return {Chars.data(), Length <= N ? Length : N}; }
  operator std::string_view() const { return View(); }
  // Stores at most N characters of `text`; the bytes after them are zeroed.
  void Assign(std::string_view text) {
    const std::size_t n = text.size() < N ? text.size() : N;
    Chars.fill(0);
    for (std::size_t i = 0; i < n; ++i) Chars[i] = text[i];
    Length = static_cast<std::uint8_t>(n);
  }
  PascalText& operator=(std::string_view text) {
    Assign(text);
    return *this;
  }
};

// A little-endian integer stored as bytes, so records have no padding and no alignment.
template <typename T>
struct LittleEndian {
  std::array<std::uint8_t, sizeof(T)> Bytes{};

  operator T() const {
    std::make_unsigned_t<T> value = 0;
    for (std::size_t i = sizeof(T); i-- > 0;)
      value = static_cast<decltype(value)>((value << 8) | Bytes[i]);
    return static_cast<T>(value);
  }
  LittleEndian& operator=(T value) {
    auto bits = static_cast<std::make_unsigned_t<T>>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i) {
      Bytes[i] = static_cast<std::uint8_t>(bits & 0xFF);
      bits = static_cast<decltype(bits)>(bits >> 8);
    }
    return *this;
  }
};

// The first byte of every record: which kind of record it is. Nothing reads it back.
inline constexpr std::uint8_t kItemRecord = 0;
inline constexpr std::uint8_t kHeaderRecord = 1;

struct DataItem {
  std::uint8_t RecordKind = kItemRecord;
  PascalText<20> Lastname;
  PascalText<15> Firstname;
  PascalText<25> Street;
  PascalText<20> Suburb;
  LittleEndian<std::int32_t> Postcode;  // 0..999999
  PascalText<15> HomePhone;
  PascalText<15> WorkPhone;
  std::uint8_t DayOfBirth = 0;
  std::uint8_t MonthOfBirth = 0;
  LittleEndian<std::uint16_t> YearOfBirth;
  PascalText<50> Message;
  SlotNo BirthdayNext = 0;
  SlotNo BirthdayPrev = 0;
  SlotNo NameNext = 0;
  SlotNo NamePrev = 0;

  BirthDate GetBirthDate() const { return {DayOfBirth, MonthOfBirth, YearOfBirth}; }
};

struct BookHeader {
  // kHeaderRecord in every loaded or reset book. A header starts all zero, as the whole item table
  // does, so that the process-wide table sits in zero-filled memory and costs nothing to load.
  std::uint8_t RecordKind = 0;
  SlotNo BirthdayHead = 0;
  SlotNo NameHead = 0;
  std::uint8_t LiveCount = 0;  // items in the book, 0..255
  std::uint8_t FreeCount = 0;  // entries on the free-slot stack, 0..175
  // Entry i (1..FreeCount) of the free-slot stack is FreeSlots[i - 1]; the top is entry FreeCount.
  std::array<SlotNo, kMaxFreeSlots> FreeSlots{};
};

struct ItemTable {
  BookHeader Header;
  std::array<DataItem, kMaxItems> Slots;

  DataItem& operator[](SlotNo slot) { return Slots[slot - 1]; }
  const DataItem& operator[](SlotNo slot) const { return Slots[slot - 1]; }
};

static_assert(std::is_trivially_copyable_v<DataItem> && sizeof(DataItem) == kRecordSize);
static_assert(std::is_trivially_copyable_v<BookHeader> && sizeof(BookHeader) == kRecordSize);
static_assert(sizeof(ItemTable) == 256 * kRecordSize);
static_assert(offsetof(DataItem, Lastname) == 1 && offsetof(DataItem, Firstname) == 22);
static_assert(offsetof(DataItem, Street) == 38 && offsetof(DataItem, Suburb) == 64);
static_assert(offsetof(DataItem, Postcode) == 85 && offsetof(DataItem, HomePhone) == 89);
static_assert(offsetof(DataItem, WorkPhone) == 105 && offsetof(DataItem, DayOfBirth) == 121);
static_assert(offsetof(DataItem, MonthOfBirth) == 122 && offsetof(DataItem, YearOfBirth) == 123);
static_assert(offsetof(DataItem, Message) == 125 && offsetof(DataItem, BirthdayNext) == 176);
static_assert(offsetof(DataItem, NamePrev) == 179);
static_assert(offsetof(BookHeader, FreeCount) == 4 && offsetof(BookHeader, FreeSlots) == 5);
static_assert(offsetof(ItemTable, Slots) == kRecordSize);

// Marks an item as worked on (stored from the form, linked or unlinked, or visited by a walk
// along a ring) by setting its RecordKind to kItemRecord. An item nobody works on keeps the byte
// it was loaded with. The save writes every used record as it stands in memory, so the mark
// reaches the saved file: a stray byte read from a file is mended there once the item is touched,
// and a saved file is byte for byte what the table holds.
inline void MarkTouched(DataItem& item) {
  item.RecordKind = kItemRecord;
}

// The process-wide item table, which the data file is loaded into and saved from: the store's
// loading, saving and checking work on it, the modes change it through TheBook() (book_view.h).
// The tests, the tools, the benchmarks and the fuzzers read its records and header here, as the
// data file holds them.
ItemTable& Items();
BookHeader& Header();
DataItem& Item(SlotNo slot);

// True while the item table holds changes that are not in the data file (TheBook().Changed()).
inline bool ModifiedFlag = false;

// Empties the table (all bytes zero, a fresh header) and clears ModifiedFlag.
void ResetItemTable();

// The free-slot stack, which BookView's Add, Update and Remove use (rings.h); the modes, the
// tests, the tools, the benchmarks and the fuzzers change a book through a BookView.
// Counts one more item and returns its slot: the last freed one, else the next never-used one.
SlotNo AllocateSlot(ItemTable& table);
// Counts one item less and pushes its (already unlinked) slot on the free-slot stack.
void ReleaseSlot(ItemTable& table, SlotNo slot);

}  // namespace kinfolio
