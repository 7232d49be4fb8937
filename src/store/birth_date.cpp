#include "store/birth_date.h"

#include "text/text.h"

namespace kinfolio {

bool BirthDate::IsValid() const {
  if (IsUnknown()) return true;
  if (Year > 9999 || Day < 1 || Day > 31 || Month < 1 || Month > 12) return false;
  if (Month == 2) return Day <= (Year % 4 == 0 ? 29 : 28);
  if (Month == 4 || Month == 6 || Month == 9 || Month == 11) return Day != 31;
  return true;
}

int DayNumber(const BirthDate& date) {
  if (date.IsUnknown()) return 0;
  // A month outside 1..12 (only in a damaged file) counts no days before it.
  const int before = date.Month < kCumulativeDays.size() ? kCumulativeDays[date.Month] : 0;
  return before + date.Day;
}

std::string MonthDigits(const BirthDate& date) {
  return NumberText(date.Month, 2);
}

std::string DayDigits(const BirthDate& date) {
  return NumberText(date.Day, 2);
}

std::string YearDigits(const BirthDate& date) {
  return NumberText(date.Year, 4);
}

std::string ShortDateText(const BirthDate& date) {
  return MonthDigits(date) + "-" + DayDigits(date) + "-" +
         NumberText(static_cast<std::uint16_t>(date.Year % 100), 2);
}

std::string LongDateText(const BirthDate& date) {
  return MonthDigits(date) + "-" + DayDigits(date) + "-" + YearDigits(date);
}

std::string DayOfMonthText(const BirthDate& date) {
  std::string text = std::to_string(date.Day);
  text.append(OrdinalSuffix(date.Day)).append(" of ");
  if (date.Month < kMonthNames.size()) text.append(kMonthNames[date.Month]);
  return text;
}

}  // namespace kinfolio
