/*
 * Converts a stored person into typed texts, and checks such texts before converting them back
 * into a person. CheckPerson works on a local postcode and date through the two text converters,
 * and fills the person only after the last check passes. No state is kept between calls, so the
 * caller supplies today's date.
 */
#include "store/check_person.h"

#include <optional>

#include "text/text.h"

namespace kinfolio {

PersonEntry EntryOf(const DataItem& item) {
  PersonEntry entry;
  ForEachPersonField([&](const PersonFieldInfo& info) {
    // The date needs a DatePart to become text, so its entry in Texts stays empty and the three
    // parts are filled below.
    if (info.Kind != FieldKind::kBirthDate) entry.Texts[info.Field] = FieldText(item, info.Field);
  });
  const BirthDate date = item.GetBirthDate();
  entry.DayText = DayDigits(date);
  entry.MonthText = MonthDigits(date);
  entry.YearText = YearDigits(date);
  return entry;
}

PersonCheck CheckPerson(const PersonEntry& entry, const BirthDate& today) {
  PersonCheck check;
  const auto refuse = [&check](std::string_view message, PersonField field) {
    check.Message = message;
    check.Field = field;
    return check;
  };
  // Goes in table order, so with both names blank the last name is the one reported.
  for (const PersonFieldInfo& info : kPersonFieldTable) {
    if (info.Required && IsBlankText(entry.Texts[info.Field])) {
      return refuse(person_message::kNamesMissing, info.Field);
    }
  }
  std::int32_t postcode = 0;
  if (!PostcodeFromText(entry.Texts[PersonField::kPostcode], postcode)) {
    return refuse(person_message::kInvalidPostcode, PersonField::kPostcode);
  }
  BirthDate date;
  if (!BirthDateFromText(entry.DayText, entry.MonthText, entry.YearText, date.Day, date.Month,
                         date.Year)) {
    return refuse(person_message::kInvalidBirthDate, PersonField::kBirthDate);
  }
  if (IsAfter(date, today)) return refuse(person_message::kFutureBirthday, PersonField::kBirthDate);

  DataItem& person = check.Person;
  ForEachPersonField([&](const PersonFieldInfo& info) {
    // StoreText is null for the postcode and the birth date, which are set from the converted
    // values below.
    if (info.StoreText != nullptr) info.StoreText(person, entry.Texts[info.Field]);
  });
  person.Postcode = postcode;
  person.DayOfBirth = date.Day;
  person.MonthOfBirth = date.Month;
  person.YearOfBirth = date.Year;
  return check;
}

bool PostcodeFromText(std::string_view text, std::int32_t& value) {
  // Cleared first, so a refused text leaves 0 and not an old value.
  value = 0;
  if (text.empty()) return true;
  const std::optional<std::int32_t> number = ParsedNumber(text);
  if (!number || *number < 0 || *number > 999999) return false;
  value = *number;
  return true;
}

// The outputs stay untouched when a text is not a number, but are already overwritten when IsValid
// refuses the date.
bool BirthDateFromText(std::string_view day_text, std::string_view month_text,
                       std::string_view year_text, std::uint8_t& day, std::uint8_t& month,
                       std::uint16_t& year) {
  const std::optional<std::int32_t> day_value = ParsedNumber(day_text);
  const std::optional<std::int32_t> month_value = ParsedNumber(month_text);
  const std::optional<std::int32_t> year_value = ParsedNumber(year_text);
  if (!day_value || !month_value || !year_value) return false;
  day = static_cast<std::uint8_t>(*day_value & 0xFF);
  month = static_cast<std::uint8_t>(*month_value & 0xFF);
  year = static_cast<std::uint16_t>(*year_value & 0xFFFF);
  return BirthDate{day, month, year}.IsValid();
}

bool IsAfter(const BirthDate& date, const BirthDate& today) {
  // A later field counts only when the earlier ones are equal: against 10 May 2024, 1 June 2024 is
  // decided by 6 > 5.
  if (date.Year != today.Year) return date.Year > today.Year;
  if (date.Month != today.Month) return date.Month > today.Month;
  return date.Day > today.Day;
}

}  // namespace kinfolio
