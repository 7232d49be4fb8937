// kinfolio_dumpbook: prints a Kinfolio data file as text, for tests.
//
// Usage:  kinfolio_dumpbook FILE
//
// Output, one fact per line:
//   records N                      whole 180-byte records in the file
//   header live L free F birthday-head B name-head H
//   free-stack S1 S2 ...           bottom first
//   item S Last|First|Street|Suburb|Postcode|HomePhone|WorkPhone|day/month/year|Message
//   links S birthday-next BN birthday-prev BP name-next NN name-prev NP
//   name-ring S1 S2 ...            from the name head, LiveCount steps
//   birthday-ring S1 S2 ...        from the birthday head, LiveCount steps
// Items are the live ones, in slot order. Exit code 0, or 1 when the file cannot be read or
// holds fewer records than its header claims.

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "store/book.h"

namespace {

using namespace kinfolio;

void PrintRing(const ItemTable& table, const char* name, SlotNo head, SlotNo DataItem::*next) {
  std::cout << name;
  SlotNo at = head;
  for (int i = 0; i < table.Header.LiveCount && at != 0; ++i) {
    std::cout << ' ' << int(at);
    at = table[at].*next;
  }
  std::cout << '\n';
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: kinfolio_dumpbook FILE\n";
    return 1;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "kinfolio_dumpbook: cannot read " << argv[1] << '\n';
    return 1;
  }
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
  const std::size_t records = bytes.size() / kRecordSize;
  std::cout << "records " << records << '\n';
  if (records == 0) return 0;

  static ItemTable table;
  std::memcpy(&table, bytes.data(), std::min(bytes.size(), sizeof table));
  const BookHeader& h = table.Header;
  std::cout << "header live " << int(h.LiveCount) << " free " << int(h.FreeCount)
            << " birthday-head " << int(h.BirthdayHead) << " name-head " << int(h.NameHead) << '\n';
  const int used = h.LiveCount + h.FreeCount;
  if (used > kMaxItems || h.FreeCount > kMaxFreeSlots ||
      records < static_cast<std::size_t>(1 + used)) {
    std::cerr << "kinfolio_dumpbook: the header claims more records than the file holds\n";
    return 1;
  }
  std::vector<bool> on_stack(256, false);
  std::cout << "free-stack";
  for (int i = 0; i < h.FreeCount; ++i) {
    std::cout << ' ' << int(h.FreeSlots[static_cast<std::size_t>(i)]);
    on_stack[h.FreeSlots[static_cast<std::size_t>(i)]] = true;
  }
  std::cout << '\n';
  for (int s = 1; s <= used; ++s) {
    if (on_stack[static_cast<std::size_t>(s)]) continue;
    const DataItem& item = table[static_cast<SlotNo>(s)];
    std::cout << "item " << s << ' ' << item.Lastname.View() << '|' << item.Firstname.View() << '|'
              << item.Street.View() << '|' << item.Suburb.View() << '|'
              << static_cast<std::int32_t>(item.Postcode) << '|' << item.HomePhone.View() << '|'
              << item.WorkPhone.View() << '|' << int(item.DayOfBirth) << '/'
              << int(item.MonthOfBirth) << '/' << static_cast<std::uint16_t>(item.YearOfBirth)
              << '|' << item.Message.View() << '\n';
    std::cout << "links " << s << " birthday-next " << int(item.BirthdayNext) << " birthday-prev "
              << int(item.BirthdayPrev) << " name-next " << int(item.NameNext) << " name-prev "
              << int(item.NamePrev) << '\n';
  }
  PrintRing(table, "name-ring", h.NameHead, &DataItem::NameNext);
  PrintRing(table, "birthday-ring", h.BirthdayHead, &DataItem::BirthdayNext);
  return 0;
}
