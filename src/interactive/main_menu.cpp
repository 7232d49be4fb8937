#include "interactive/main_menu.h"

#include <optional>
#include <string>

#include "common/windows.h"
#include "interactive/add.h"
#include "interactive/book_session.h"
#include "interactive/browse.h"
#include "interactive/interactive.h"
#include "interactive/main_screen.h"
#include "interactive/messages.h"
#include "platform/program_end.h"
#include "platform/services.h"
#include "screen/keys.h"
#include "screen/message.h"
#include "store/book_view.h"

namespace kinfolio {

namespace {

enum MainChoice { kAdd = 1, kFind = 2, kList = 3, kQuit = 4 };

}  // namespace

void RunMainMenu(ListCommand list) {
  int choice = kAdd;
  bool quit = false;
  while (!quit) {
    ShowToday();
    ChooseMenuItem(StatusWindow, kMainMenu, choice, true);
    switch (choice) {
      case kAdd:
        if (TheBook().IsFull()) {
          ShowError(message::kBookFull, true);
        } else {
          AddItems();
        }
        break;
      case kFind:
        if (TheBook().IsEmpty()) {
          ShowError(message::kEmptyBook, true);
        } else {
          BrowseItems();
        }
        break;
      case kList:
        if (TheBook().IsEmpty()) {
          ShowError(message::kEmptyBook, true);
        } else {
          if (list()) {
            DrawMainScreen();
            ShowRecordCount();
          }
        }
        break;
      default:
        quit = true;
        break;
    }
  }
}

void RunInteractiveMode(ListCommand list) {
  platform::Services& sys = platform::Sys();
  if (const std::optional<std::string> reason = sys.terminal->Start()) {
    sys.line->WriteError("Kinfolio: interactive mode needs a terminal: " + *reason + "\n");
    platform::EndProgram(platform::ExitStatus::kError);
  }
  InstallInteractiveShutdown();
  SetCursor(1);
  DefineInteractiveWindows();
  DrawMainScreen();
  LoadBookInteractive();
  ShowRecordCount();
  TheBook().SetChanged(false);
  RunMainMenu(list);
}

}  // namespace kinfolio
