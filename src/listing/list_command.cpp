#include "listing/list_command.h"

#include "interactive/main_screen.h"
#include "listing/print_listing.h"
#include "listing/screen_listing.h"
#include "screen/menu.h"
#include "screen/window.h"

namespace kinfolio {

namespace {

constexpr int kExitChoice = 3;
constexpr int kScreenChoice = 1;

}  // namespace

void RunListCommand() {
  int sort_choice = 1;
  ChooseMenuItem(StatusWindow, SortMenu, sort_choice, true);
  if (sort_choice == kExitChoice) return;
  int output_choice = 1;
  ChooseMenuItem(StatusWindow, OutputMenu, output_choice, true);
  if (output_choice == kExitChoice) return;

  CloseWindow(StatusWindow);
  const auto order = static_cast<ListOrder>(sort_choice);
  if (output_choice == kScreenChoice) {
    ShowListing(order);
  } else {
    PrintListing(order);
  }
  DrawMainScreen();
  ShowRecordCount();
}

}  // namespace kinfolio
