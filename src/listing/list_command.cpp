/*
 * Asks for the sort order, then for the output, and passes the order on to the screen or the
 * printed listing.
 */
#include "listing/list_command.h"

#include "common/windows.h"
#include "listing/print_listing.h"
#include "listing/screen_listing.h"
#include "screen/menu.h"
#include "screen/window.h"

namespace kinfolio {

namespace {

// Choices count from 1 in the order of the menu's items.
constexpr int kByNameChoice = 1;
constexpr int kScreenChoice = 1;
constexpr int kExitChoice = 3;

}  // namespace

bool RunListCommand() {
  int sort_choice = 1;
  ChooseMenuItem(StatusWindow, kSortMenu, sort_choice, true);
  if (sort_choice == kExitChoice) return false;
  int output_choice = 1;
  ChooseMenuItem(StatusWindow, kOutputMenu, output_choice, true);
  if (output_choice == kExitChoice) return false;

  CloseWindow(StatusWindow);
  // EXIT has already returned, so a choice other than 1 means BIRTHDAY here.
  const BookOrder order =
      sort_choice == kByNameChoice ? BookOrder::kByName : BookOrder::kByBirthday;
  if (output_choice == kScreenChoice) {
    ShowListing(order);
  } else {
    PrintListing(order);
  }
  return true;
}

}  // namespace kinfolio
