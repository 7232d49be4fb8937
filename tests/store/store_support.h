#pragma once
// Helpers of the book store tests: temporary folders, files as bytes, records built byte by
// byte, and ring walks; books built through the store's own operations come from AddPerson.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "store/book.h"
#include "store/rings.h"
#include "support/book_fixture.h"

namespace kinfolio::testing {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder() {
    std::random_device random;
    path_ = fs::temp_directory_path() / ("kinfolio-store-" + std::to_string(random()));
    fs::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const fs::path& Path() const { return path_; }
  std::string File(std::string_view name) const { return (path_ / name).string(); }
  // Names of every entry in the folder, sorted.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  fs::path path_;
};

inline std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFileBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// One 180-byte record, written field by field at the offsets of the file format.
class RecordBytes {
 public:
  RecordBytes& Byte(std::size_t offset, std::uint8_t value) {
    bytes_.at(offset) = static_cast<char>(value);
    return *this;
  }
  // A length byte and the characters; `length` may differ from the text to fake damage.
  RecordBytes& Text(std::size_t offset, std::string_view text, int length = -1) {
    Byte(offset, static_cast<std::uint8_t>(length < 0 ? text.size() : length));
    for (std::size_t i = 0; i < text.size(); ++i) bytes_.at(offset + 1 + i) = text[i];
    return *this;
  }
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_ = std::string(kRecordSize, '\0');
};

// A header record: kind 1, heads, counts and the free-slot stack from the bottom up.
inline std::string HeaderRecord(SlotNo birthday_head, SlotNo name_head, int live, int free,
                                std::initializer_list<SlotNo> stack = {}) {
  RecordBytes r;
  r.Byte(0, 1).Byte(1, birthday_head).Byte(2, name_head);
  r.Byte(3, static_cast<std::uint8_t>(live)).Byte(4, static_cast<std::uint8_t>(free));
  std::size_t offset = 5;
  for (const SlotNo slot : stack) r.Byte(offset++, slot);
  return r.Bytes();
}

struct ItemLinks {
  SlotNo birthday_next, birthday_prev, name_next, name_prev;
};

// An item record with a name, a birth date and its four links.
inline std::string ItemRecord(std::string_view last, std::string_view first, int day, int month,
                              int year, ItemLinks links) {
  RecordBytes r;
  r.Text(1, last).Text(22, first);
  r.Byte(121, static_cast<std::uint8_t>(day)).Byte(122, static_cast<std::uint8_t>(month));
  r.Byte(123, static_cast<std::uint8_t>(year & 0xFF))
      .Byte(124, static_cast<std::uint8_t>(year >> 8));
  r.Byte(176, links.birthday_next).Byte(177, links.birthday_prev);
  r.Byte(178, links.name_next).Byte(179, links.name_prev);
  return r.Bytes();
}

// The slots of a ring from its head, at most 256 steps; stops when it is back at the head.
inline std::vector<SlotNo> RingSlots(BookOrder order) {
  std::vector<SlotNo> slots;
  if (Header().LiveCount == 0) return slots;
  const SlotNo head = order == BookOrder::kByBirthday ? Header().BirthdayHead : Header().NameHead;
  SlotNo slot = head;
  do {
    slots.push_back(slot);
    slot = order == BookOrder::kByBirthday ? Item(slot).BirthdayNext : Item(slot).NameNext;
  } while (slot != head && slots.size() <= 256);
  return slots;
}

// The ring from its head as "LAST FIRST/DAY.MONTH.YEAR" words joined with ", ".
inline std::string RingText(BookOrder order) {
  std::string text;
  for (const SlotNo slot : RingSlots(order)) {
    const DataItem& item = Item(slot);
    if (!text.empty()) text += ", ";
    text += std::string(item.Lastname.View());
    if (!item.Firstname.View().empty()) text += " " + std::string(item.Firstname.View());
    if (order == BookOrder::kByBirthday) {
      text += "/" + std::to_string(item.DayOfBirth) + "." + std::to_string(item.MonthOfBirth) +
              "." + std::to_string(item.YearOfBirth);
    }
  }
  return text;
}

// A test name from a case's `what` text: its letters and digits, words capitalised.
struct CaseName {
  template <typename Info>
  std::string operator()(const Info& info) const {
    std::string name;
    bool capital = true;
    for (const char c : std::string_view(info.param.what)) {
      const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
      if (!alnum) {
        capital = true;
        continue;
      }
      name += capital && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
      capital = false;
    }
    return name;
  }
};

// The first `records` records of the item table as bytes.
inline std::string TableBytes(int records) {
  return {reinterpret_cast<const char*>(&Items()), static_cast<std::size_t>(records) * kRecordSize};
}

}  // namespace kinfolio::testing
