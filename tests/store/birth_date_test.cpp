/*
 * Pins down the date rules by running tables of cases through them: which dates are valid, their
 * number in the year, the day that follows, the day a birthday is kept, and their text forms. The
 * functions are checked by their results alone, with no state carried from one case to the next.
 * Zero stands for an unknown part of a date, so it appears in most tables.
 */
#include "store/birth_date.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace kinfolio {
namespace {

struct DateCase {
  int day, month, year;
  bool valid;
};

TEST(BirthDateTest, Validity) {
  // Year 0 accepts 29 February, and so does 1900, being divisible by four. Day and month may be
  // zero together, as in {0, 0, 0}, but a zero in just one of them is refused. Years end at 9999.
  constexpr DateCase kCases[] = {
      {29, 2, 1996, true},  {29, 2, 1995, false}, {29, 2, 1900, true}, {28, 2, 1995, true},
      {30, 2, 1996, false}, {31, 4, 1980, false}, {30, 4, 1980, true}, {31, 6, 1, false},
      {31, 9, 1, false},    {31, 11, 1, false},   {31, 12, 1, true},   {0, 0, 0, true},
      {25, 12, 0, true},    {29, 2, 0, true},     {0, 3, 1980, false}, {1, 0, 1980, false},
      {32, 1, 1980, false}, {1, 13, 1980, false}, {1, 1, 9999, true},  {1, 1, 10000, false},
  };
  for (const DateCase& c : kCases) {
    // Braces refuse to narrow an int, hence the casts. The table's values all fit the smaller
    // types, even 10000, so none wraps before the check.
    const BirthDate date{static_cast<std::uint8_t>(c.day), static_cast<std::uint8_t>(c.month),
                         static_cast<std::uint16_t>(c.year)};
    EXPECT_EQ(date.IsValid(), c.valid) << c.day << "/" << c.month << "/" << c.year;
  }
}

TEST(DayNumberTest, FixedLeapYearCalendar) {
  // February counts 29 days whatever the year: 1 March 1990 is 31 + 29 + 1 = 61. Without a day and
  // month the number is 0.
  const std::vector<std::pair<BirthDate, int>> cases = {
      {{0, 0, 0}, 0},        {{1, 1, 1990}, 1},  {{29, 2, 1992}, 60},  {{1, 3, 1990}, 61},
      {{31, 12, 1990}, 366}, {{5, 3, 2026}, 65}, {{12, 9, 2026}, 256}, {{0, 0, 1990}, 0}};
  for (const auto& [date, number] : cases) {
    EXPECT_EQ(DayNumber(date), number)
        << int{date.Day} << "/" << int{date.Month} << "/" << date.Year;
  }
}

// The book's calendar makes every fourth year a leap year; the clock's is Gregorian, in which a
// birthday on 29 February is kept on 28 February in a common year.
TEST(CalendarTest, NextDayAndCelebratedDayInBothCalendars) {
  const std::vector<std::pair<BirthDate, BirthDate>> next = {
      {{28, 2, 1996}, {29, 2, 1996}}, {{28, 2, 1995}, {1, 3, 1995}}, {{29, 2, 1900}, {1, 3, 1900}},
      {{28, 2, 1900}, {29, 2, 1900}}, {{30, 4, 1980}, {1, 5, 1980}}, {{30, 1, 1980}, {31, 1, 1980}},
      {{31, 12, 1999}, {1, 1, 2000}}, {{29, 2, 0}, {1, 3, 0}},
  };
  for (const auto& [date, after] : next) {
    EXPECT_EQ(NextDay(date), after) << int{date.Day} << "/" << int{date.Month} << "/" << date.Year;
  }
  const struct {
    BirthDate date;
    int year;
    // The given year decides, not the birth year: 29 February gives 60 in 2028 but 59 in 2026 and
    // 2100. 1 March stays 61, so common years skip 60.
    int day;
  } celebrated[] = {
      {{29, 2, 1992}, 2026, 59},   {{29, 2, 1992}, 2028, 60}, {{29, 2, 1992}, 2000, 60},
      {{29, 2, 1992}, 2100, 59},   {{28, 2, 1992}, 2026, 59}, {{1, 3, 1992}, 2026, 61},
      {{31, 12, 1990}, 2026, 366},
  };
  for (const auto& c : celebrated) {
    EXPECT_EQ(CelebratedDayNumber(c.date, c.year), c.day)
        << int{c.date.Day} << "/" << int{c.date.Month} << " in " << c.year;
  }
  // The index is the month and the entry counts the days before it: 31 + 29 = 60 for March.
  EXPECT_EQ(kCumulativeDays[3], 60);
  EXPECT_EQ(kCumulativeDays[12], 335);
}

TEST(BirthDateTest, TextForms) {
  const struct {
    BirthDate date;
    // The short form keeps the last two digits of the year, so 2000 and 0 both end in 00.
    std::string month, day, year, short_text, long_text, spoken;
  } cases[] = {
      {{5, 3, 1986}, "03", "05", "1986", "03-05-86", "03-05-1986", "5'th of March"},
      {{31, 12, 2000}, "12", "31", "2000", "12-31-00", "12-31-2000", "31'st of December"},
      {{22, 2, 0}, "02", "22", "0000", "02-22-00", "02-22-0000", "22'nd of February"},
      {{0, 0, 0}, "00", "00", "0000", "00-00-00", "00-00-0000", "0'th of "},
      // A damaged file can hold a month without a name.
      {{3, 14, 1999}, "14", "03", "1999", "14-03-99", "14-03-1999", "3'rd of "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.long_text);
    EXPECT_EQ(MonthDigits(c.date), c.month);
    EXPECT_EQ(DayDigits(c.date), c.day);
    EXPECT_EQ(YearDigits(c.date), c.year);
    EXPECT_EQ(ShortDateText(c.date), c.short_text);
    EXPECT_EQ(LongDateText(c.date), c.long_text);
    EXPECT_EQ(DayOfMonthText(c.date), c.spoken);
  }
  EXPECT_TRUE((BirthDate{0, 0, 0}.IsUnknown()));
  // A date with some part known does not count as unknown.
  EXPECT_FALSE((BirthDate{0, 0, 1990}.IsUnknown()));
  EXPECT_FALSE((BirthDate{25, 12, 0}.IsUnknown()));
}

}  // namespace
}  // namespace kinfolio
