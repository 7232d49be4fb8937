/*
 * Carries people between Contact, the UTF-8 texts of a file, and DataItem, the record of the book.
 * ContactOf goes outward; FitContact goes inward, storing what fits and adding a line to Problems
 * where a value had to change. Someone with one name is held with kOneNameFirstname as the first
 * name: WithBothNames puts it in, and ExportedFirstname takes it out again for exports and for
 * PersonKey, so the two must stay in step.
 */
#include "exchange/person.h"

#include <cstdint>
#include <utility>

#include "exchange/book_letters.h"
#include "exchange/letters.h"
#include "store/birth_date.h"
#include "text/cp437.h"
#include "text/text.h"

namespace kinfolio::exchange {

namespace {

// Stored texts are code page 437 while messages are UTF-8, hence the conversion.
std::string Quoted(std::string_view cp437) {
  return "\"" + Cp437ToUtf8(cp437) + "\"";
}

// The first name as the exporters write it.
// A name as people are told apart by it: letters folded as SEARCH folds them, no blanks at
// either end, and each run of blanks inside as one.
std::string KeyName(std::string_view name) {
  const std::string folded = FoldText(name);
  std::string out;
  bool blank = false;
  for (const char c : folded) {
    if (c == ' ') {
      // A blank is only noted here and written before the next letter, so those at the end are
      // never written; with `out` still empty it is not even noted.
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

std::string_view ExportedFirstname(const DataItem& item) {
  const std::string_view first = item.Firstname.View();
  return first == kOneNameFirstname ? std::string_view() : first;
}

// The phonetic name of a name field; "" for the other fields.
std::string_view PhoneticOf(const Contact& contact, PersonField field) {
  if (field == PersonField::kLastname) return contact.PhoneticLastname;
  if (field == PersonField::kFirstname) return contact.PhoneticFirstname;
  return {};
}

// Converts, stores, then reads the field back, so the messages quote what the book really holds
// after any cut.
void FitText(FittedPerson& person, const PersonFieldInfo& info, const Contact& contact) {
  DataItem& item = person.Item;
  std::vector<std::string>& problems = person.Problems;
  const bool name = info.Field == PersonField::kLastname || info.Field == PersonField::kFirstname;
  const OutsideText outside =
      ToBookLetters(contact[info.Field], name ? TextKind::kName : TextKind::kText,
                    PhoneticOf(contact, info.Field), info.Capacity);
  const BookText& text = outside.Text;
  info.StoreText(item, text.Bytes);
  const std::string label_text(info.Name);
  const std::string_view stored = info.TextOf(item);
  // Once set it stays set: one unwritten field marks the whole person.
  person.Unwritten = person.Unwritten || outside.How == Writing::kUnwritten;
  if (outside.How == Writing::kLatin || outside.How == Writing::kPhonetic) {
    problems.push_back(label_text + " written in Latin letters" +
                       (outside.How == Writing::kPhonetic ? " from its phonetic name" : "") +
                       ", stored as " + Quoted(stored));
  } else if (!text.Exact) {
    // Not said as well when the text was written in Latin letters, since that line already shows
    // the stored form. The cut below is separate and can add a second line for the same field.
    problems.push_back(label_text + " has letters code page 437 lacks, stored as " +
                       Quoted(stored));
  }
  // Measures the converted text, not the stored one, which may already be cut.
  if (text.Bytes.size() > info.Capacity) {
    problems.push_back(label_text + " cut to " + std::to_string(info.Capacity) + " characters, " +
                       Quoted(stored));
  }
}

// A postcode is a number: leading zeros are lost, and the line says so; a text that is not a
// number up to 999999 is stored as 0.
void FitPostcode(DataItem& item, std::string_view text, std::vector<std::string>& problems) {
  // Set first, so an empty text and a refused one both leave 0.
  item.Postcode = 0;
  if (text.empty()) return;
  if (text.size() <= 6 && AllDigits(text)) {
    item.Postcode = ParsedNumber(text).value_or(0);
    // "01234" is stored as 1234 and reported; a single "0" loses nothing and is not.
    if (text.size() > 1 && text.front() == '0') {
      problems.push_back("Postcode \"" + ShownText(text) + "\" stored as the number " +
                         std::to_string(static_cast<std::int32_t>(item.Postcode)) +
                         ", without its leading zeros");
    }
  } else {
    problems.push_back("Postcode \"" + ShownText(text) +
                       "\" is not a number up to 999999, stored as 0");
  }
}

// The number without its blanks, dots and dashes.
std::string Compact(std::string_view number) {
  std::string out;
  for (const char c : number) {
    if (c != ' ' && c != '.' && c != '-') out += c;
  }
  return out;
}

// A telephone number is never cut, which would make another number: one too long is written
// without its blanks, dots and dashes, and when it is still too long the field stays empty.
void FitPhone(DataItem& item, const PersonFieldInfo& info, std::string_view utf8,
              std::vector<std::string>& problems) {
  // The length is measured on the book's bytes, because one character may take several bytes in
  // UTF-8.
  const BookText text = Utf8ToBookText(utf8);
  const std::string label(info.Name);
  std::string number = text.Bytes;
  if (number.size() > info.Capacity) {
    // With a capacity of 12, "0171-555.12 34" has 14 characters and becomes "01715551234" with 11.
    // A number that fits at once keeps its blanks and marks.
    number = Compact(number);
    if (number.size() > info.Capacity) {
      info.StoreText(item, "");
      problems.push_back(label + " \"" + ShownText(utf8) + "\" is longer than " +
                         std::to_string(info.Capacity) +
                         " characters even without blanks, dots and dashes, left empty");
      return;
    }
    problems.push_back(label + " written without blanks, dots and dashes to fit " +
                       std::to_string(info.Capacity) + " characters, " + Quoted(number));
  }
  info.StoreText(item, number);
  // Comes after the store, because the message reads the field back.
  if (!text.Exact) {
    problems.push_back(label + " has letters code page 437 lacks, stored as " +
                       Quoted(info.TextOf(item)));
  }
}

// An empty text parses to the unknown date and gives no problem. On failure the three date fields
// are left as they were, so the item has to come in with an unknown date.
void FitBirthday(DataItem& item, std::string_view text, std::vector<std::string>& problems) {
  if (const std::optional<BirthDate> date = ParseBirthday(text)) {
    item.DayOfBirth = date->Day;
    item.MonthOfBirth = date->Month;
    item.YearOfBirth = date->Year;
  } else {
    problems.push_back("Birthday \"" + ShownText(text) +
                       "\" is not a date the book can hold, stored as unknown");
  }
}

}  // namespace

// Works on its own copy and returns it. A first name alone moves to the last name: "Ann" with no
// last name becomes last name "Ann" with kOneNameFirstname as the first. With both names blank
// nothing changes.
Contact WithBothNames(Contact contact) {
  std::string& last = contact[PersonField::kLastname];
  std::string& first = contact[PersonField::kFirstname];
  if (IsBlankText(last) && !IsBlankText(first)) {
    std::swap(last, first);
    // The phonetic names move along, or FitText would read the name by the wrong one.
    std::swap(contact.PhoneticLastname, contact.PhoneticFirstname);
  }
  if (!IsBlankText(last) && IsBlankText(first)) first = kOneNameFirstname;
  return contact;
}

// Takes the contact's names as they stand, first name first, and shortens the joined text as a
// whole.
std::string PersonName(const Contact& contact) {
  const std::string& last = contact[PersonField::kLastname];
  const std::string& first = contact[PersonField::kFirstname];
  if (first.empty()) return ShownText(last);
  if (last.empty()) return ShownText(first);
  return ShownText(first + " " + last);
}

// Makes a text from a file fit for a message: control characters become "?", so a line break in a
// value can't split the line.
std::string ShownText(std::string_view utf8) {
  std::string out;
  for (int count = 0; !utf8.empty(); ++count) {
    // Tested before the next character is taken, so exactly 40 characters come out whole and only
    // a 41st brings the dots. Characters are counted, not bytes.
    if (count == 40) return out + "...";
    const char32_t cp = TakeCharacter(utf8);
    const bool control = cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || cp == 0xFFFD;
    AppendUtf8(out, control ? U'?' : cp);
  }
  return out;
}

// Has two kinds of empty answer: BirthDate{} for a date that is unknown, and nullopt for a text
// that is no date.
std::optional<BirthDate> ParseBirthday(std::string_view text) {
  text = TrimBlanks(text);
  // Drops a time of day: "1980-05-17T00:00:00" is read as "1980-05-17".
  if (const std::size_t time = text.find('T'); time != std::string_view::npos) {
    text = text.substr(0, time);
  }
  if (text.empty() || text == "0/0/00" || text == "0/0/0000") return BirthDate{};
  // Stays "0" for the forms without a year, "--0517" and "--05-17".
  std::string_view year = "0";
  std::string_view month;
  std::string_view day;
  const std::size_t slash = text.find('/');
  const std::size_t dot = text.find('.');
  if (slash != std::string_view::npos || dot != std::string_view::npos) {
    // M/D/YYYY as the United States write it, D.M.YYYY as much of Europe does.
    const char mark = slash != std::string_view::npos ? '/' : '.';
    const std::size_t first = text.find(mark);
    const std::size_t second = text.find(mark, first + 1);
    // One or two characters on each side of the first mark and four after the second, so "5/17/80"
    // is refused and no century has to be guessed.
    if (second == std::string_view::npos || text.size() - second - 1 != 4 || first == 0 ||
        first > 2 || second - first - 1 == 0 || second - first - 1 > 2) {
      return std::nullopt;
    }
    const std::string_view left = text.substr(0, first);
    const std::string_view middle = text.substr(first + 1, second - first - 1);
    year = text.substr(second + 1);
    // "5/17/1980" and "17.5.1980" both give month 5 and day 17.
    month = mark == '/' ? left : middle;
    day = mark == '/' ? middle : left;
  } else if (text.size() == 8 && AllDigits(text)) {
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
  // The forms above are cut by position alone; this refuses what is left, such as "19a0-05-17" or
  // the third slash in "1/2/3/99".
  if (!AllDigits(year) || !AllDigits(month) || !AllDigits(day)) return std::nullopt;
  // At most two digits for day and month and four for the year, so 99 and 9999 are the largest
  // values and the casts lose nothing.
  const BirthDate date{static_cast<std::uint8_t>(ParsedNumber(day).value_or(0)),
                       static_cast<std::uint8_t>(ParsedNumber(month).value_or(0)),
                       static_cast<std::uint16_t>(ParsedNumber(year).value_or(0))};
  // A month of zero is no date: "00000000" is refused, not taken as unknown.
  if (date.Month == 0 || !date.IsValid()) return std::nullopt;
  return date;
}

// 17 May 1980 is "1980-05-17" in the extended form and "19800517" in the other; without a year
// they are "--05-17" and "--0517". ParseBirthday reads all four.
std::string BirthdayText(const BirthDate& date, DateForm form) {
  if (date.IsUnknown()) return "";
  const std::string_view separator = form == DateForm::kExtended ? "-" : "";
  std::string text = date.Year == 0 ? "--" : NumberText(date.Year, 4) + std::string(separator);
  return text + NumberText(date.Month, 2) + std::string(separator) + NumberText(date.Day, 2);
}

// Two people are the same when their folded names and dates of birth agree; no other field counts.
// The date goes in as four raw bytes, 1980 as BC 07, so a key can hold zero bytes and must be
// handled by its length.
std::string PersonKey(const DataItem& item) {
  std::string key = KeyName(item.Lastname.View());
  // Keeps the names apart: without it "ab" with "c" would give the same key as "a" with "bc".
  key += '\x1f';
  key += KeyName(ExportedFirstname(item));
  key += '\x1f';
  key += static_cast<char>(item.DayOfBirth);
  key += static_cast<char>(item.MonthOfBirth);
  key += static_cast<char>(item.YearOfBirth & 0xFF);
  key += static_cast<char>(item.YearOfBirth >> 8);
  return key;
}

std::string FullName(const DataItem& item) {
  const std::string first = Cp437ToUtf8(ExportedFirstname(item));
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
        text = Cp437ToUtf8(info.Field == PersonField::kFirstname ? ExportedFirstname(item)
                                                                 : info.TextOf(item));
        break;
      case FieldKind::kPostcode:
        // 0 is how the book holds no postcode, so the text stays empty, and FitPostcode makes 0 of
        // it again.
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

// Fits a copy completed by WithBothNames, but names the person from the contact as the file had
// it, so kOneNameFirstname is not put into the messages.
FittedPerson FitContact(const Contact& file_contact, std::span<const std::string> left_out) {
  const Contact contact = WithBothNames(file_contact);
  FittedPerson person;
  person.Name = PersonName(file_contact);
  DataItem& item = person.Item;
  std::vector<std::string>& problems = person.Problems;
  // The texts first, then the numbers, each in the order of the fields.
  ForEachPersonField([&](const PersonFieldInfo& info) {
    if (info.Kind == FieldKind::kText) FitText(person, info, contact);
    if (info.Kind == FieldKind::kPhone) FitPhone(item, info, contact[info.Field], problems);
  });
  ForEachPersonField([&](const PersonFieldInfo& info) {
    if (info.Kind == FieldKind::kPostcode) FitPostcode(item, contact[info.Field], problems);
    if (info.Kind == FieldKind::kBirthDate) FitBirthday(item, contact[info.Field], problems);
  });
  // What the file held beyond the book's fields comes after the lines about the fields, and before
  // the name is added so that it gets the name too.
  problems.insert(problems.end(), left_out.begin(), left_out.end());
  if (!problems.empty()) {
    const std::string who = person.Name + ": ";
    // The name is put in front here, once for all lines, so the functions that fit the fields
    // write theirs without it.
    for (std::string& problem : problems) problem.insert(0, who);
  }
  return person;
}

}  // namespace kinfolio::exchange
