#pragma once
// The dates of birth the book holds: 0/0/0 when the date is not known, a year of 0 when only the
// day and the month are.

#include <array>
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

// Days before the first of each month in a leap year, indexed by month 1..12 (0 unused).
inline constexpr std::array<std::uint16_t, 13> kCumulativeDays = {0,   0,   31,  60,  91,  121, 152,
                                                                  182, 213, 244, 274, 305, 335};

// 1 (1 January) .. 366 (31 December) in every year; 0 for an unknown date.
int DayNumber(const BirthDate& date);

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
