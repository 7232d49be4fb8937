#pragma once
// The dates of birth the book holds: 0/0/0 when the date is not known, a year of 0 when only the
// day and the month are.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace kinfolio {

struct BirthDate {
  std::uint8_t Day = 0;
  std::uint8_t Month = 0;
  std::uint16_t Year = 0;

  // 0/0/0: the user does not know the date.
  constexpr bool IsUnknown() const { return Day == 0 && Month == 0 && Year == 0; }
  // Unknown, or a real date of the years 0..9999 in which every fourth year is a leap year (year 0
  // and 1900 included). Year 0 with a day and a month is a birthday whose year is not known.
  bool IsValid() const;

  friend bool operator==(const BirthDate&, const BirthDate&) = default;
};

// The calendar of the book's dates: every fourth year is a leap year, 0 and 1900 included.
constexpr bool IsBookLeapYear(int year) {
  return year % 4 == 0;
}
// The calendar the clock keeps (Gregorian): 1900 and 2100 are common years, 2000 is a leap year.
constexpr bool IsClockLeapYear(int year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// Days in month 1..12 of a leap or a common year; 0 for any other month.
constexpr int DaysInMonth(int month, bool leap_year) {
  constexpr std::array<int, 13> kDays = {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && !leap_year ? 28 : kDays[static_cast<std::size_t>(month)];
}

// Days before the first of each month in a leap year, indexed by month 1..12 (0 unused).
inline constexpr std::array<std::uint16_t, 13> kCumulativeDays = [] {
  std::array<std::uint16_t, 13> days{};
  for (int month = 2; month <= 12; ++month) {
    days[static_cast<std::size_t>(month)] = static_cast<std::uint16_t>(
        days[static_cast<std::size_t>(month - 1)] + DaysInMonth(month - 1, true));
  }
  return days;
}();

// 1 (1 January) .. 366 (31 December) in every year; 0 for an unknown date.
int DayNumber(const BirthDate& date);
// The days from 1 January 1970 to a full date (negative before), in the Gregorian calendar: the
// distance between two dates of different years.
long DaysFrom1970(const BirthDate& date);
// The day number on which the birthday `date` is celebrated in the clock's `year`: DayNumber,
// except that 29 February counts as 28 February (59) in a common year.
int CelebratedDayNumber(const BirthDate& date, int year);
// The day after `date` in the book's calendar.
BirthDate NextDay(BirthDate date);

// The parts as the item form shows them: the month and the day with two digits, the year with
// four (an unknown date shows as 00, 00, 0000).
std::string MonthDigits(const BirthDate& date);
std::string DayDigits(const BirthDate& date);
std::string YearDigits(const BirthDate& date);
// MM-DD-YY, the year cut to its last two digits, as the screen listing shows a known date.
std::string ShortDateText(const BirthDate& date);
// MM-DD-YYYY, as the printed listing shows a known date.
std::string LongDateText(const BirthDate& date);
// The day and the month in words, such as "5'th of March"; a month outside 1..12 has no name.
std::string DayOfMonthText(const BirthDate& date);

}  // namespace kinfolio
