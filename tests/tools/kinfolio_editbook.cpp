// kinfolio_editbook: edits a Kinfolio data file as the interactive mode does, for tests: the book
// is loaded under its lock, each person goes through the form's check and the book's ADD, UPDATE
// or DELETE, and the book is saved by the store's safe replacement.
//
// Usage:  kinfolio_editbook FILE
//
// Standard input holds one edit per line, a command and its fields separated by "|", texts in
// the book's own bytes (code page 437):
//
//   add|Last|First|day|month|year|Street|Suburb|Postcode|HomePhone|WorkPhone|Message
//   update|SLOT|Last|First|day|month|year|Street|Suburb|Postcode|HomePhone|WorkPhone|Message
//   remove|SLOT
//
// An update replaces every field of the person in SLOT. Each add prints "added SLOT". After the
// edits the book's own soundness check runs ("sound", or "unsound: WHY" and exit code 1), and a
// book that was changed is saved. With no edits the tool loads, checks and prints only.
// Exit code 0 on success; 2 for a malformed line, a person the form refuses (its message is
// printed), a slot that holds nobody or a full book; 3 when the book cannot be loaded or saved.

#include <charconv>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "common/editing_book.h"
#include "platform/services.h"
#include "store/book.h"
#include "store/book_file.h"
#include "store/book_view.h"
#include "store/check.h"
#include "store/check_person.h"
#include "text/text.h"
#include "tools/quiet_services.h"

namespace {

using namespace kinfolio;

// Today as the form's check sees it: a fixed day, after every date of birth the tests give.
constexpr BirthDate kToday{1, 1, 2026};

// The person of the 11 fields from `first` on, checked as the form checks them.
bool CheckedPerson(const std::vector<std::string_view>& fields, std::size_t first,
                   DataItem& person) {
  if (fields.size() != first + 11) return false;
  PersonEntry entry;
  const auto field = [&](std::size_t index) { return std::string(fields[first + index]); };
  entry.Texts[PersonField::kLastname] = field(0);
  entry.Texts[PersonField::kFirstname] = field(1);
  entry.DayText = field(2);
  entry.MonthText = field(3);
  entry.YearText = field(4);
  entry.Texts[PersonField::kStreet] = field(5);
  entry.Texts[PersonField::kSuburb] = field(6);
  entry.Texts[PersonField::kPostcode] = field(7);
  entry.Texts[PersonField::kHomePhone] = field(8);
  entry.Texts[PersonField::kWorkPhone] = field(9);
  entry.Texts[PersonField::kMessage] = field(10);
  const PersonCheck check = CheckPerson(entry, kToday);
  if (!check.Ok()) {
    std::cout << "refused: " << check.Message << '\n';
    return false;
  }
  person = check.Person;
  return true;
}

bool ReadSlot(std::string_view text, SlotNo& slot) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [last, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || last != end || value < 1 || value > kMaxItems) return false;
  slot = static_cast<SlotNo>(value);
  return true;
}

// True when `slot` holds a person: it is on the name ring.
bool HoldsPerson(const BookView& book, SlotNo slot) {
  bool found = false;
  book.Walk(BookOrder::kByName, [&](SlotNo at, const DataItem&) { found = found || at == slot; });
  return found;
}

bool ApplyEdit(BookView& book, std::string_view line) {
  const std::vector<std::string_view> fields = SplitText(line, '|');
  DataItem person;
  SlotNo slot = 0;
  if (fields[0] == "add") {
    if (book.IsFull() || !CheckedPerson(fields, 1, person)) return false;
    std::cout << "added " << int(book.Add(person)) << '\n';
    return true;
  }
  if (fields.size() < 2 || !ReadSlot(fields[1], slot) || !HoldsPerson(book, slot)) return false;
  if (fields[0] == "update") {
    if (!CheckedPerson(fields, 2, person)) return false;
    book.Update(slot, person);
    return true;
  }
  if (fields[0] == "remove" && fields.size() == 2 && book.CanRemove()) {
    book.Remove(slot, BookOrder::kByName);
    return true;
  }
  return false;
}

tools::QuietServices quiet;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: kinfolio_editbook FILE < EDITS\n";
    return 2;
  }
  quiet.Install();
  DataFileName = argv[1];
  if (const BookStatus loaded = LoadBookForEditing(); loaded != BookStatus::kOk) {
    std::cerr << "kinfolio_editbook: " << argv[1] << " cannot be loaded (" << int(loaded) << ")\n";
    return 3;
  }
  BookView& book = TheBook();
  book.SetChanged(false);
  std::string line;
  int number = 0;
  while (std::getline(std::cin, line)) {
    ++number;
    if (line.empty()) continue;
    if (!ApplyEdit(book, line)) {
      std::cerr << "kinfolio_editbook: edit " << number << " cannot be made: " << line << '\n';
      return 2;
    }
  }
  std::string why;
  if (!BookIsSound(&why)) {
    std::cout << "unsound: " << why << '\n';
    return 1;
  }
  std::cout << "sound\n";
  if (book.Changed() && WriteBook() != BookStatus::kOk) {
    std::cerr << "kinfolio_editbook: " << argv[1] << " cannot be saved\n";
    return 3;
  }
  CloseBook();
  return 0;
}
