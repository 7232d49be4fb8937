#include "interactive/search.h"

#include <bitset>
#include <string>

#include "common/windows.h"
#include "interactive/item_form.h"
#include "interactive/messages.h"
#include "store/book_view.h"
#include "text/cp437.h"
#include "text/text.h"

namespace kinfolio {

namespace {

enum SearchChoice { kLastname = 1, kFirstname, kBirthday, kExit };

// The first n characters of a name (the whole name when it is shorter) as base letters without
// case, as names are ordered.
std::string Prefix(std::string_view name, std::size_t n) {
  return FoldText(name.substr(0, n));
}

// The first item after `current` in name order whose last name begins with the typed text (both
// as base letters without case); wraps to the head of the ring where the walk passes the place a
// match would stand.
bool FindByLastname(std::string_view typed, SlotNo& current) {
  const std::string key = FoldText(typed);
  const std::size_t n = key.size();
  BookView& book = TheBook();
  const auto prefix = [n, &book](SlotNo slot) {
    return Prefix(book.Person(slot).Lastname.View(), n);
  };

  const SlotNo after = book.Next(BookOrder::kByName, current);
  book.Visit(after);
  const SlotNo start = prefix(after) <= key ? after : book.First(BookOrder::kByName);
  std::bitset<256> visited;
  SlotNo at = start;
  while (true) {
    book.Visit(at);
    visited.set(at);
    const std::string here = prefix(at);
    if (here == key) {
      current = at;
      return true;
    }
    const SlotNo next =
        key < here ? book.First(BookOrder::kByName) : book.Next(BookOrder::kByName, at);
    if (visited.test(next)) return false;
    at = next;
  }
}

// Walks the book in `order` from the item after `current`, the current item last, to the first
// item that `matches`; true with `current` on it when there is one.
template <typename Match>
bool FindAfter(SlotNo& current, BookOrder order, Match matches) {
  BookView& book = TheBook();
  const SlotNo start = book.Next(order, current);
  SlotNo at = start;
  for (int steps = 0; steps < kMaxItems; ++steps) {
    if (matches(book.Visit(at))) {
      current = at;
      return true;
    }
    at = book.Next(order, at);
    if (at == start) break;
  }
  return false;
}

// The first item after `current` in name order whose first name begins with the typed text (both
// as base letters without case); the current item is looked at last.
bool FindByFirstname(std::string_view typed, SlotNo& current) {
  const std::string key = FoldText(typed);
  return FindAfter(current, BookOrder::kByName, [&key](const DataItem& item) {
    return Prefix(item.Firstname.View(), key.size()) == key;
  });
}

// The given parts of the pattern could be those of a birthday.
bool PlausiblePattern(const DatePattern& p) {
  const bool day_ok = p.AnyDay || (p.Day >= 1 && p.Day <= 31);
  const bool month_ok = p.AnyMonth || (p.Month >= 1 && p.Month <= 12);
  const bool year_ok = p.AnyYear || p.Year <= 9999;
  if (!p.AnyDay && !p.AnyMonth) {
    return BirthDate{p.Day, p.Month, p.AnyYear ? std::uint16_t{88} : p.Year}.IsValid();
  }
  return day_ok && month_ok && year_ok;
}

bool Matches(const DatePattern& p, const DataItem& item) {
  return (p.AnyDay || item.DayOfBirth == p.Day) && (p.AnyMonth || item.MonthOfBirth == p.Month) &&
         (p.AnyYear || item.YearOfBirth == p.Year);
}

// Reads one date part: "*" is any, otherwise a number; false (after [002]) when it is neither.
bool ReadPart(std::string_view text, std::int32_t& value, bool& any) {
  any = text == "*";
  value = 0;
  if (any) return true;
  std::int16_t code = 0;
  ParseNumber(text, value, code);
  if (code == 0) return true;
  ShowError(message::kInvalidBirthDate, true);
  return false;
}

void SearchByName(ItemForm& form, FieldSlot field, SlotNo& current, BookOrder& order, bool& found) {
  ShowKeyHelp(kNameSearchHelp);
  if (EditItemForm(form, field, field, field) != key::kF2) return;
  found = field == slot::kLastname ? FindByLastname(form[slot::kLastname], current)
                                   : FindByFirstname(form[slot::kFirstname], current);
  if (!found) ShowError(message::kNotFound, true);
  order = BookOrder::kByName;
}

// Checks the given parts (showing [002] when they cannot be a birthday) and walks the birthday
// ring after `current` to the next item that matches; true when one does.
bool FindByBirthDate(const DatePattern& pattern, SlotNo& current) {
  if (!PlausiblePattern(pattern)) {
    ShowError(message::kInvalidBirthDate, true);
    return false;
  }
  return FindAfter(current, BookOrder::kByBirthday,
                   [&pattern](const DataItem& item) { return Matches(pattern, item); });
}

void SearchByBirthday(ItemForm& form, SlotNo& current, BookOrder& order, bool& found) {
  ShowKeyHelp(kBirthdaySearchHelp);
  if (EditItemForm(form, slot::kMonthOfBirth, slot::kMonthOfBirth, slot::kYearOfBirth) !=
      key::kF2) {
    return;
  }
  DatePattern pattern;
  if (!ParseDatePattern(form[slot::kDayOfBirth], form[slot::kMonthOfBirth],
                        form[slot::kYearOfBirth], pattern)) {
    return;
  }
  found = FindByBirthDate(pattern, current);
  if (found) {
    order = BookOrder::kByBirthday;
  } else {
    ShowError(message::kNotFound, true);
  }
}

}  // namespace

void SearchItem(SlotNo& current, BookOrder& order) {
  int choice = kLastname;
  bool found = false;
  do {
    ClearFormFields(slot::kFirst, slot::kLast);
    ChooseMenuItem(StatusWindow, kSearchMenu, choice, true);
    ItemForm form;
    switch (choice) {
      case kLastname:
        SearchByName(form, slot::kLastname, current, order, found);
        break;
      case kFirstname:
        SearchByName(form, slot::kFirstname, current, order, found);
        break;
      case kBirthday:
        SearchByBirthday(form, current, order, found);
        break;
      default:
        break;
    }
  } while (choice != kExit && !found);
  ClearFormFields(slot::kFirst, slot::kLast);
}

bool ParseDatePattern(std::string_view day_text, std::string_view month_text,
                      std::string_view year_text, DatePattern& pattern) {
  std::int32_t day = 0;
  std::int32_t month = 0;
  std::int32_t year = 0;
  DatePattern result;
  if (!ReadPart(day_text, day, result.AnyDay) || !ReadPart(month_text, month, result.AnyMonth) ||
      !ReadPart(year_text, year, result.AnyYear)) {
    return false;
  }
  if (result.AnyDay && result.AnyMonth && result.AnyYear) {
    ShowError(message::kAllWildcards, true);
    return false;
  }
  result.Day = static_cast<std::uint8_t>(day & 0xFF);
  result.Month = static_cast<std::uint8_t>(month & 0xFF);
  result.Year = static_cast<std::uint16_t>(year & 0xFFFF);
  pattern = result;
  return true;
}

}  // namespace kinfolio
