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

// The name a problem line gives the person, as the file had it.
std::string PersonName(const Contact& contact) {
  if (contact.Firstname.empty()) return Shown(contact.Lastname);
  if (contact.Lastname.empty()) return Shown(contact.Firstname);
  return Shown(contact.Firstname + " " + contact.Lastname);
}

template <std::size_t N>
void FitText(PascalText<N>& field, std::string_view label, std::string_view utf8,
             std::vector<std::string>& problems) {
  const BookText text = Utf8ToBookText(utf8);
  field = text.Bytes;
  const std::string label_text(label);
  if (!text.Exact) {
    problems.push_back(label_text + " has letters code page 437 lacks, stored as " +
                       Quoted(field.View()));
  }
  if (text.Bytes.size() > N) {
    problems.push_back(label_text + " cut to " + std::to_string(N) + " characters, " +
                       Quoted(field.View()));
  }
}

}  // namespace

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
  contact.Lastname = Cp437ToUtf8(item.Lastname.View());
  contact.Firstname = Cp437ToUtf8(item.Firstname.View());
  contact.Street = Cp437ToUtf8(item.Street.View());
  contact.Suburb = Cp437ToUtf8(item.Suburb.View());
  const std::int32_t postcode = item.Postcode;
  if (postcode != 0) contact.Postcode = std::to_string(postcode);
  contact.HomePhone = Cp437ToUtf8(item.HomePhone.View());
  contact.WorkPhone = Cp437ToUtf8(item.WorkPhone.View());
  contact.Birthday = BirthdayText(item.GetBirthDate(), DateForm::kExtended);
  contact.Message = Cp437ToUtf8(item.Message.View());
  return contact;
}

FittedPerson FitContact(const Contact& contact) {
  FittedPerson person;
  DataItem& item = person.Item;
  std::vector<std::string>& problems = person.Problems;
  FitText(item.Lastname, "Last name", contact.Lastname, problems);
  FitText(item.Firstname, "First name", contact.Firstname, problems);
  FitText(item.Street, "Street", contact.Street, problems);
  FitText(item.Suburb, "Suburb", contact.Suburb, problems);
  FitText(item.HomePhone, "Home phone", contact.HomePhone, problems);
  FitText(item.WorkPhone, "Work phone", contact.WorkPhone, problems);
  FitText(item.Message, "Message", contact.Message, problems);

  item.Postcode = 0;
  if (!contact.Postcode.empty()) {
    if (contact.Postcode.size() <= 6 && AllDigits(contact.Postcode)) {
      item.Postcode = Number(contact.Postcode);
    } else {
      problems.push_back("Postcode \"" + Shown(contact.Postcode) +
                         "\" is not a number up to 999999, stored as 0");
    }
  }

  if (const std::optional<BirthDate> date = ParseBirthday(contact.Birthday)) {
    item.DayOfBirth = date->Day;
    item.MonthOfBirth = date->Month;
    item.YearOfBirth = date->Year;
  } else {
    problems.push_back("Birthday \"" + Shown(contact.Birthday) +
                       "\" is not a date the book can hold, stored as unknown");
  }
  if (!problems.empty()) {
    const std::string who = PersonName(contact) + ": ";
    for (std::string& problem : problems) problem.insert(0, who);
  }
  return person;
}

}  // namespace kinfolio::exchange
