#pragma once
// The birthday scan of the coming days along the birthday ring, and its report.

#include <array>
#include <cstdint>

#include "store/book.h"

namespace kinfolio {

// True for a leap year of the calendar the clock keeps (Gregorian: 1900 and 2100 are not).
constexpr bool IsLeapYear(int year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}
// The day number on which the birthday is celebrated in `year`: DayNumber, except that
// 29 February counts as 28 February (59) in a common year.
int DayNumberIn(const BirthDate& date, int year);
// Walks the birthday ring from its head to the first item on or after day `today` of `year`;
// false when the ring's last item comes before it (`slot` is then that last item).
bool FindFirstFrom(int today, int year, SlotNo& slot);
// Walks on from `start` to the last item on or before day `last_day` of `year`; false when
// `start` itself lies after it.
bool FindLastUpTo(int last_day, int year, SlotNo start, SlotNo& slot);
// Writes a line for every dated item from `first` to `last` along the ring, pausing every 20
// lines on a terminal, and then how many were found. `today` and `year` are today's day number
// and year; a birthday before today in the calendar is next year's.
void ReportRange(SlotNo first, SlotNo last, int today, int year);
// Loads the book and reports the birthdays from today to `days_ahead` days on, across the end of
// the year too.
void ReminderReport(std::uint8_t days_ahead);

}  // namespace kinfolio
