#include "reminder/report_book.h"

#include "common/data_file_messages.h"
#include "platform/program_end.h"
#include "platform/services.h"
#include "store/book_file.h"

namespace kinfolio {

namespace {

bool last_line_break = true;

// Exit handler of the report: closes the data file and resets the line colours, with a last line
// break when the file closed.
void ReminderShutdown() {
  const bool closed = CloseBook();
  platform::Sys().line->ResetColours();
  if (closed && last_line_break) platform::Sys().line->Write("\n");
}

}  // namespace

void OpenForReport() {
  last_line_break = true;
  platform::InstallExitHandler(ReminderShutdown);
  FatalExitOnError(OpenBook(platform::FileAccess::kReadOnly));
}

void LoadBookForReport() {
  FatalExitOnError(ReadBook(BookUse::kReport));
}

void EndWithLineBreak(bool line_break) {
  last_line_break = line_break;
}

}  // namespace kinfolio
