#include "exchange/person.h"

#include <charconv>
#include <cstdint>

#include "exchange/letters.h"
#include "store/birth_date.h"
#include "text/cp437.h"

namespace kinfolio::exchange {

namespace {

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

int Number(std::string_view digits) {
  int value = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return value;
}

std::string Digits(int value, int width) {
  std::string text = std::to_string(value);
  if (static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), '0');
  return text;
}

std::string Quoted(std::string_view cp437) {
  return "\"" + Cp437ToUtf8(cp437) + "\"";
}

// A text of the file as a problem line shows it: control characters and bytes that are not
// UTF-8 as "?", at most 40 characters.
std::string Shown(std::string_view utf8) {
  std::string out;
  for (int count = 0; !utf8.empty(); ++count) {
    if (count == 40) return out + "...";
    const char32_t cp = TakeCharacter(utf8);
    const bool control = cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || cp == 0xFFFD;
    AppendUtf8(out, control ? U'?' : cp);
  }
  return out;
}

bool IsText(const PersonFieldInfo& info) {
  return info.Kind == FieldKind::kText || info.Kind == FieldKind::kPhone;
}

void FitText(DataItem& item, const PersonFieldInfo& info, std::string_view utf8,
             std::vector<std::string>& problems) {
  const BookText text = Utf8ToBookText(utf8);
  info.StoreText(item, text.Bytes);
  const std::string label_text(info.Name);
  const std::string_view stored = info.TextOf(item);
  if (!text.Exact) {
    problems.push_back(label_text + " has letters code page 437 lacks, stored as " +
                       Quoted(stored));
  }
  if (text.Bytes.size() > info.Capacity) {
    problems.push_back(label_text + " cut to " + std::to_string(info.Capacity) + " characters, " +
                       Quoted(stored));
  }
}

void FitPostcode(DataItem& item, std::string_view text, std::vector<std::string>& problems) {
  item.Postcode = 0;
  if (text.empty()) return;
  if (text.size() <= 6 && AllDigits(text)) {
    item.Postcode = Number(text);
  } else {
    problems.push_back("Postcode \"" + Shown(text) +
                       "\" is not a number up to 999999, stored as 0");
  }
}

void FitBirthday(DataItem& item, std::string_view text, std::vector<std::string>& problems) {
  if (const std::optional<BirthDate> date = ParseBirthday(text)) {
    item.DayOfBirth = date->Day;
    item.MonthOfBirth = date->Month;
    item.YearOfBirth = date->Year;
  } else {
    problems.push_back("Birthday \"" + Shown(text) +
                       "\" is not a date the book can hold, stored as unknown");
  }
}

}  // namespace

std::string PersonName(const Contact& contact) {
  const std::string& last = contact[PersonField::kLastname];
  const std::string& first = contact[PersonField::kFirstname];
  if (first.empty()) return Shown(last);
  if (last.empty()) return Shown(first);
  return Shown(first + " " + last);
}

std::optional<BirthDate> ParseBirthday(std::string_view text) {
  if (const std::size_t time = text.find('T'); time != std::string_view::npos) {
    text = text.substr(0, time);
  }
  if (text.empty()) return BirthDate{};
  std::string_view year = "0";
  std::string_view month;
  std::string_view day;
  if (text.size() == 8 && AllDigits(text)) {
    year = text.substr(0, 4), month = text.substr(4, 2), day = text.substr(6, 2);
  } else if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
    year = text.substr(0, 4), month = text.substr(5, 2), day = text.substr(8, 2);
  } else if (text.size() == 6 && text.starts_with("--")) {
    month = text.substr(2, 2), day = text.substr(4, 2);
  } else if (text.size() == 7 && text.starts_with("--") && text[4] == '-') {
    month = text.substr(2, 2), day = text.substr(5, 2);
  } else {
    return std::nullopt;
  }
  if (!AllDigits(year) || !AllDigits(month) || !AllDigits(day)) return std::nullopt;
  const BirthDate date{static_cast<std::uint8_t>(Number(day)),
                       static_cast<std::uint8_t>(Number(month)),
                       static_cast<std::uint16_t>(Number(year))};
  if (date.Month == 0 || !date.IsValid()) return std::nullopt;
  return date;
}

std::string BirthdayText(const BirthDate& date, DateForm form) {
  if (date.IsUnknown()) return "";
  const std::string_view separator = form == DateForm::kExtended ? "-" : "";
  std::string text = date.Year == 0 ? "--" : Digits(date.Year, 4) + std::string(separator);
  return text + Digits(date.Month, 2) + std::string(separator) + Digits(date.Day, 2);
}

std::string PersonKey(const DataItem& item) {
  std::string key(item.Lastname.View());
  key += '\x1f';
  key += item.Firstname.View();
  key += '\x1f';
  key += static_cast<char>(item.DayOfBirth);
  key += static_cast<char>(item.MonthOfBirth);
  key += static_cast<char>(item.YearOfBirth & 0xFF);
  key += static_cast<char>(item.YearOfBirth >> 8);
  return key;
}

std::string FullName(const DataItem& item) {
  const std::string first = Cp437ToUtf8(item.Firstname.View());
  const std::string last = Cp437ToUtf8(item.Lastname.View());
  if (first.empty()) return last;
  if (last.empty()) return first;
  return first + " " + last;
}

Contact ContactOf(const DataItem& item) {
  Contact contact;
  ForEachPersonField([&](const PersonFieldInfo& info) {
    std::string& text = contact[info.Field];
    switch (info.Kind) {
      case FieldKind::kText:
      case FieldKind::kPhone:
        text = Cp437ToUtf8(info.TextOf(item));
        break;
      case FieldKind::kPostcode:
        if (const std::int32_t postcode = item.Postcode; postcode != 0) {
          text = std::to_string(postcode);
        }
        break;
      case FieldKind::kBirthDate:
        text = BirthdayText(item.GetBirthDate(), DateForm::kExtended);
        break;
    }
  });
  return contact;
}

FittedPerson FitContact(const Contact& contact) {
  FittedPerson person;
  DataItem& item = person.Item;
  std::vector<std::string>& problems = person.Problems;
  // The texts first, then the numbers, each in the order of the fields.
  ForEachPersonField([&](const PersonFieldInfo& info) {
    if (IsText(info)) FitText(item, info, contact[info.Field], problems);
  });
  ForEachPersonField([&](const PersonFieldInfo& info) {
    if (info.Kind == FieldKind::kPostcode) FitPostcode(item, contact[info.Field], problems);
    if (info.Kind == FieldKind::kBirthDate) FitBirthday(item, contact[info.Field], problems);
  });
  if (!problems.empty()) {
    const std::string who = PersonName(contact) + ": ";
    for (std::string& problem : problems) problem.insert(0, who);
  }
  return person;
}

}  // namespace kinfolio::exchange
