#pragma once
// The birthday scan of the coming days along the birthday ring, and its report.

#include <cstdint>

namespace kinfolio {

// Loads the book and reports the birthdays from today to `days_ahead` days on, across the end of
// the year too; when `quiet`, writes nothing at all where it finds none.
void ReminderReport(std::uint8_t days_ahead, bool quiet = false);

}  // namespace kinfolio
