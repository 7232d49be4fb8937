#pragma once
// The birthday scan of the coming days along the birthday ring, and its report.

#include <array>
#include <cstdint>

#include "store/book.h"

namespace kinfolio {

// Days before the first of each month in a leap year, indexed by month 1..12 (0 unused).
inline constexpr std::array<std::uint16_t, 13> CumulativeDays = {0,   0,   31,  60,  91,  121, 152,
                                                                 182, 213, 244, 274, 305, 335};

// 1 (1 January) .. 366 (31 December) in every year; 0 for 0/0/0.
int DayNumber(const BirthDate& date);
bool FindFirstFrom(int today, SlotNo& slot);
bool FindLastUpTo(int last_day, SlotNo start, SlotNo& slot);
void ReportRange(SlotNo first, SlotNo last, int today, int year);
void ReminderReport(std::uint8_t days_ahead);

}  // namespace kinfolio
