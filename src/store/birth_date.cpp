/*
 * Checks, counts, steps and formats dates of birth. Validity and stepping follow the book's
 * calendar, in which 1900 has a 29 February, while the distance from 1970 and the celebrated day
 * follow the Gregorian one. Day numbers use a single leap-year table for every year.
 */
#include "store/birth_date.h"

#include "text/text.h"

namespace kinfolio {

bool BirthDate::IsValid() const {
  if (IsUnknown()) return true;
  if (Year > 9999 || Day < 1) return false;
  // DaysInMonth gives 0 for a month outside 1..12, so such a month fails here whatever the day.
  return Day <= DaysInMonth(Month, IsBookLeapYear(Year));
}

long DaysFrom1970(const BirthDate& date) {
  // Counted in eras of 400 years from 1 March of year 0, so that a leap day ends its year.
  const long year = static_cast<long>(date.Year) - (date.Month <= 2 ? 1 : 0);
  // Division truncates towards zero, so a negative year is shifted first: January of year 0 counts
  // as year -1 and lands in era -1, year 399.
  const long era = (year >= 0 ? year : year - 399) / 400;
  const long year_of_era = year - era * 400;
  const long month = date.Month;
  // Months count from March as 0: 1 April gives (153 * 1 + 2) / 5 + 1 - 1 = 31, the length of
  // March.
  const long day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + date.Day - 1;
  const long day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

int DayNumber(const BirthDate& date) {
  if (date.IsUnknown()) return 0;
  // A month outside 1..12 (only in a damaged file) counts no days before it.
  const int before = date.Month < kCumulativeDays.size() ? kCumulativeDays[date.Month] : 0;
  // 1 March is 60 + 1 = 61 even in a common year.
  return before + date.Day;
}

int CelebratedDayNumber(const BirthDate& date, int year) {
  constexpr int kTwentyEighthOfFebruary = 59;
  if (date.Day == 29 && date.Month == 2 && !IsClockLeapYear(year)) return kTwentyEighthOfFebruary;
  return DayNumber(date);
}

BirthDate NextDay(BirthDate date) {
  // Month 0 has no days, so 0/0/0 steps to 1 January of year 0.
  if (date.Day < DaysInMonth(date.Month, IsBookLeapYear(date.Year))) {
    ++date.Day;
  } else if (date.Month < 12) {
    date.Day = 1;
    ++date.Month;
  } else {
    date.Day = 1;
    date.Month = 1;
    ++date.Year;
  }
  return date;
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
