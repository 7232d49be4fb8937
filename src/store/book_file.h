#pragma once
// Loading the book from the data file, saving it, and the two exit handlers.

#include <string>

namespace kinfolio {

// Installs ReminderShutdown and opens the data file read-only (904 on failure).
void OpenForReport();
// Fills the item table from the open data file or ends the program (903, 800, 900, 905).
void LoadBookForReport();
// Installs InteractiveShutdown as the exit handler of interactive mode.
void InstallInteractiveShutdown();
// Opens (creating when missing), locks and loads the data file, or ends the program
// (904, 907, 903, 900, 905). An empty or new file gives an empty book.
void LoadBookInteractive();
// Replaces the data file with the book, or ends the program (902, 901).
void SaveBook();
// Exit handler of interactive mode: saves a changed book, erases the file of an empty one, blanks
// the screen and shows the cursor again.
void InteractiveShutdown();
// Exit handler of the report: closes the data file and resets the line colours, with a last line
// break when the file closed.
void ReminderShutdown();

// Checks the loaded header and both rings. On failure says why in `why` (when given).
bool BookIsSound(std::string* why = nullptr);

}  // namespace kinfolio
