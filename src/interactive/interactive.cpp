/*
 * Starts the terminal, draws the screen, loads the book and then hands control to the main menu.
 */
#include "interactive/interactive.h"

#include <optional>
#include <string>

#include "common/windows.h"
#include "interactive/book_session.h"
#include "interactive/main_screen.h"
#include "platform/program_end.h"
#include "platform/services.h"
#include "screen/cursor.h"
#include "store/book_view.h"

namespace kinfolio {

void RunInteractiveMode(ListCommand list) {
  platform::Services& sys = platform::Sys();
  if (const std::optional<std::string> reason = sys.terminal->Start()) {
    sys.line->WriteError("Kinfolio: interactive mode needs a terminal: " + *reason + "\n");
    platform::EndProgram(platform::ExitStatus::kError);
  }
  // Installed after the terminal has started, so the failure exit above runs without its screen
  // work.
  InstallInteractiveShutdown();
  SetCursor(1);
  DefineInteractiveWindows();
  DrawMainScreen();
  LoadBookInteractive();
  ShowRecordCount();
  // The exit handler saves only a changed book, so the run starts as unchanged.
  TheBook().SetChanged(false);
  RunMainMenu(list);
}

}  // namespace kinfolio
