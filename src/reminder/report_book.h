#pragma once
// The book of the report: opened read-only, loaded and checked, closed by the exit handler.

namespace kinfolio {

// Installs ReminderShutdown and opens the data file read-only (904 on failure).
void OpenForReport();
// Fills the item table from the open data file or ends the program (903, 800, 900, 905).
void LoadBookForReport();
// Whether the exit handler ends the report with a line break: yes from OpenForReport on, until
// told otherwise (a quiet report that writes nothing).
void EndWithLineBreak(bool line_break);

}  // namespace kinfolio
