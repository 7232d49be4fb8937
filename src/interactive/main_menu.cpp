#include "interactive/main_menu.h"

#include <optional>
#include <string>

#include "interactive/add.h"
#include "interactive/browse.h"
#include "interactive/interactive.h"
#include "interactive/main_screen.h"
#include "interactive/messages.h"
#include "listing/list_command.h"
#include "platform/services.h"
#include "screen/keys.h"
#include "screen/message.h"
#include "screen/window.h"
#include "store/book.h"
#include "store/book_file.h"

namespace kinfolio {

namespace {

enum MainChoice { kAdd = 1, kFind = 2, kList = 3, kQuit = 4 };

}  // namespace

void DefineInteractiveWindows() {
  DefineWindow(ItemWindow, "Data Item Record", 3, 4, 78, 20, 15, 1, 14, false);
  DefineWindow(TitleWindow, kProgramTitle, 1, 1, 80, 22, 15, 0, 4, false);
  DefineWindow(StatusWindow, "", 1, 1, 80, 25, 3, 0, 0, false);
}

void RunMainMenu() {
  int choice = kAdd;
  bool quit = false;
  while (!quit) {
    ShowToday();
    ChooseMenuItem(StatusWindow, MainMenu, choice, true);
    switch (choice) {
      case kAdd:
        if (Header().LiveCount >= kMaxItems) {
          ShowError(message::kBookFull, true);
        } else {
          AddItems();
        }
        break;
      case kFind:
        if (Header().LiveCount == 0) {
          ShowError(message::kEmptyBook, true);
        } else {
          BrowseItems();
        }
        break;
      case kList:
        if (Header().LiveCount == 0) {
          ShowError(message::kEmptyBook, true);
        } else {
          RunListCommand();
        }
        break;
      default:
        quit = true;
        break;
    }
  }
}

void RunInteractiveMode() {
  platform::Services& sys = platform::Sys();
  if (const std::optional<std::string> reason = sys.terminal->Start()) {
    sys.line->WriteError("Kinfolio: interactive mode needs a terminal: " + *reason + "\n");
    return;
  }
  InstallInteractiveShutdown();
  SetCursor(1);
  DefineInteractiveWindows();
  DrawMainScreen();
  LoadBookInteractive();
  ShowRecordCount();
  ModifiedFlag = false;
  RunMainMenu();
}

}  // namespace kinfolio
