/*
 * Loops over the four commands until QUIT, refusing ADD on a full book and FIND or LIST on an
 * empty one.
 */
#include "interactive/main_menu.h"

#include "common/windows.h"
#include "interactive/add.h"
#include "interactive/browse.h"
#include "interactive/main_screen.h"
#include "interactive/messages.h"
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
    // Repeated each round, so the date is current after a long command or midnight.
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
        // BrowseItems needs at least one item to stand on.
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
            // DrawMainScreen writes no count; the date returns with ShowToday in the next round.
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

}  // namespace kinfolio
