#pragma once
// The book of an interactive run: loaded under the lock at the start, saved by the exit handler
// at the end, and the fatal end of a data file error.

#include <string_view>

namespace kinfolio {

// Installs InteractiveShutdown as the exit handler of interactive mode.
void InstallInteractiveShutdown();
// Opens (creating when missing), locks and loads the data file, or ends the program (904, 907,
// 903, 900, 905); a book whose folder takes no new file for the save is refused with 904 here.
// An empty or new file gives an empty book.
void LoadBookInteractive();
// Replaces the data file with the book, or ends the program (902, 901).
void SaveBook();
// Shows the message in the error box of the message line, clears ModifiedFlag and ends.
[[noreturn]] void InteractiveFatalExit(std::string_view message);

}  // namespace kinfolio
