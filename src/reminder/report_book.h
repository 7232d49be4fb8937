#pragma once
// The book of the report: opened read-only, loaded and checked, closed by the exit handler.

namespace kinfolio {

// Installs ReminderShutdown and opens the data file read-only (904 on failure).
void OpenForReport();
// Fills the item table from the open data file or ends the program (903, 800, 900, 905).
void LoadBookForReport();
// Keeps the exit handler from ending the report with a line break: a report that writes nothing.
void LeaveOutLastLineBreak();

}  // namespace kinfolio
