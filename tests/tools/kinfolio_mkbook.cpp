// kinfolio_mkbook: makes a real Kinfolio data file from a plain text description, for tests.
//
// Usage:  kinfolio_mkbook OUTPUT [DESCRIPTION]
//
// DESCRIPTION is read from the named file, or from standard input when it is missing or "-".
// One person per line, fields separated by "|":
//
//   Last|First|day|month|year[|Street|Suburb|Postcode|HomePhone|WorkPhone|Message]
//
// day, month and year are decimal numbers (0|0|0 for an unknown date); the fields after year
// may be left out, and texts longer than their field are cut. Blank lines and lines that begin
// with "#" are ignored. A line that begins with "~" describes a person who is added like the
// others and then deleted, after every line has been read and in the order of the lines, so that
// the slot is left on the free-slot stack. People are added in the order of the lines, each
// threaded into both rings as the interactive ADD does, so equal keys come out newest first.
//
// OUTPUT is written (replaced) with the header and every used slot: 1 + LiveCount + FreeCount
// records of 180 bytes. An empty description gives a header-only file with LiveCount 0.
// Exit code 0 on success, 2 on a malformed line or a book over 255 people, 1 when OUTPUT cannot
// be written.
//
// Example:
//   printf 'Lee|Ann|5|3|1996\nSmith|John|7|3|1986\n~Gone|Kim|1|1|1970\n' |
//     kinfolio_mkbook /tmp/book.dat

#include <charconv>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "store/book.h"
#include "store/book_view.h"
#include "text/text.h"

namespace {

using namespace kinfolio;

bool ReadNumber(std::string_view text, long max, long& value) {
  const char* end = text.data() + text.size();
  const auto [last, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && last == end && value >= 0 && value <= max;
}

// Adds the person of one description line; false when the line is malformed.
bool AddPerson(std::string_view line, SlotNo& slot) {
  const std::vector<std::string_view> fields = SplitText(line, '|');
  long day = 0;
  long month = 0;
  long year = 0;
  long postcode = 0;
  if (fields.size() < 5 || fields.size() > 11 || !ReadNumber(fields[2], 255, day) ||
      !ReadNumber(fields[3], 255, month) || !ReadNumber(fields[4], 65535, year)) {
    return false;
  }
  if (fields.size() > 7 && !fields[7].empty() && !ReadNumber(fields[7], 2147483647, postcode)) {
    return false;
  }
  if (Header().LiveCount == kMaxItems) return false;
  DataItem item;
  item.Lastname = fields[0];
  item.Firstname = fields[1];
  item.DayOfBirth = static_cast<std::uint8_t>(day);
  item.MonthOfBirth = static_cast<std::uint8_t>(month);
  item.YearOfBirth = static_cast<std::uint16_t>(year);
  const auto text = [&](std::size_t index) { return index < fields.size() ? fields[index] : ""; };
  item.Street = text(5);
  item.Suburb = text(6);
  item.Postcode = static_cast<std::int32_t>(postcode);
  item.HomePhone = text(8);
  item.WorkPhone = text(9);
  item.Message = text(10);
  slot = TheBook().Add(item);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::cerr << "usage: kinfolio_mkbook OUTPUT [DESCRIPTION]\n";
    return 2;
  }
  std::ifstream named;
  const bool from_stdin = argc == 2 || std::string_view(argv[2]) == "-";
  if (!from_stdin) {
    named.open(argv[2]);
    if (!named) {
      std::cerr << "kinfolio_mkbook: cannot read " << argv[2] << "\n";
      return 2;
    }
  }
  std::istream& input = from_stdin ? std::cin : named;

  ResetItemTable();
  std::vector<SlotNo> to_free;
  std::string line;
  int number = 0;
  while (std::getline(input, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.front() == '#') continue;
    const bool freed = line.front() == '~';
    SlotNo slot = 0;
    if (!AddPerson(freed ? std::string_view(line).substr(1) : std::string_view(line), slot)) {
      std::cerr << "kinfolio_mkbook: line " << number << " is not Last|First|day|month|year[|...]"
                << " or the book is full\n";
      return 2;
    }
    if (freed) to_free.push_back(slot);
  }
  for (SlotNo slot : to_free) {
    if (Header().FreeCount == kMaxFreeSlots) {
      std::cerr << "kinfolio_mkbook: more than " << kMaxFreeSlots << " free slots\n";
      return 2;
    }
    TheBook().Remove(slot, BookOrder::kByBirthday);
  }

  const std::size_t records = 1 + Header().LiveCount + Header().FreeCount;
  std::ofstream output(argv[1], std::ios::binary | std::ios::trunc);
  output.write(reinterpret_cast<const char*>(&Items()),
               static_cast<std::streamsize>(records * kRecordSize));
  output.close();
  if (!output) {
    std::cerr << "kinfolio_mkbook: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
