#pragma once
// The one check of a person before the book takes them, as ADD, UPDATE and an import make it:
// both names given, a postcode 0..999999, a date of birth the book can hold and not after
// today. Its messages are those the form shows.

#include <cstdint>
#include <string>
#include <string_view>

#include "store/birth_date.h"
#include "store/book.h"
#include "store/person_fields.h"

namespace kinfolio {

namespace person_message {
inline constexpr std::string_view kInvalidBirthDate =
    "[002] - Invalid birth date, put 0/0/0 if unknown";
inline constexpr std::string_view kInvalidPostcode = "[004] - Invalid postcode, range is 0..999999";
inline constexpr std::string_view kNamesMissing =
    "[007] - Lastname/Firstname fields must be supplied";
inline constexpr std::string_view kFutureBirthday = "[012] - This birthday has not occurred yet";
}  // namespace person_message

// A person as typed: the text of each field (the postcode in digits), the date of birth in its
// three parts (the text of kBirthDate is not read).
struct PersonEntry {
  PerField<std::string> Texts;
  std::string DayText;
  std::string MonthText;
  std::string YearText;
};

// The entry that shows `item` as the form does.
PersonEntry EntryOf(const DataItem& item);

// What the check came to: on failure the form's message and the field at which the user goes
// on (the date's month for the date); on success the person with the postcode and the date
// converted.
struct PersonCheck {
  std::string_view Message;  // empty when the person passes
  PersonField Field = PersonField::kLastname;
  DataItem Person;

  bool Ok() const { return Message.empty(); }
};

// The checks in order, the first failure ending them: the required names not empty or blank
// (007), the postcode (004), the date of birth (002), and the date not after `today` (012).
PersonCheck CheckPerson(const PersonEntry& entry, const BirthDate& today);

// An empty text is 0; otherwise a number 0..999999.
bool PostcodeFromText(std::string_view text, std::int32_t& value);
// Reads the three texts (none may be empty) and checks the date.
bool BirthDateFromText(std::string_view day_text, std::string_view month_text,
                       std::string_view year_text, std::uint8_t& day, std::uint8_t& month,
                       std::uint16_t& year);
// True when the date is later than `today`, comparing the years, then the months, then the days;
// a date with year 0 (the year not known) never is.
bool IsAfter(const BirthDate& date, const BirthDate& today);

}  // namespace kinfolio
