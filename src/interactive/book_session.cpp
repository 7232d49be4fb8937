#include "interactive/book_session.h"

#include "common/data_file_messages.h"
#include "common/editing_book.h"
#include "common/windows.h"
#include "platform/program_end.h"
#include "screen/cursor.h"
#include "screen/message.h"
#include "store/book_file.h"
#include "store/book_view.h"

namespace kinfolio {

namespace {

// Ends the program with the message of `status` unless it is kOk.
void EndOnError(BookStatus status) {
  if (status != BookStatus::kOk) InteractiveFatalExit(DataFileMessage(status));
}

// Exit handler of interactive mode: saves a changed book, erases the file of a book the run
// emptied (or created and left empty), blanks the screen and shows the cursor again.
void InteractiveShutdown() {
  if (TheBook().Changed() && !TheBook().IsEmpty()) SaveBook();
  CloseAndEraseIfEmptied();
  SelectWindow(StatusWindow);
  CloseWindow(StatusWindow);
  UseStartupColours();
  SetCursor(0);
}

}  // namespace

void InstallInteractiveShutdown() {
  platform::InstallExitHandler(InteractiveShutdown);
}

void LoadBookInteractive() {
  EndOnError(LoadBookForEditing());
}

void SaveBook() {
  EndOnError(WriteBook());
}

void InteractiveFatalExit(std::string_view message) {
  ShowError(message, true);
  // The interactive exit handler must not write the book back after a fatal error.
  TheBook().SetChanged(false);
  platform::EndProgram(platform::ExitStatus::kError);
}

}  // namespace kinfolio
