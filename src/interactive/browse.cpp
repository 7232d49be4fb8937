/*
 * Keeps one current slot and one order, and lets a menu loop move, search, update or delete from
 * there. Each choice sets two flags for the next round: whether the item is shown again and
 * whether the menu bar is redrawn. The search may change both slot and order.
 */
#include "interactive/browse.h"

#include "common/windows.h"
#include "interactive/item_form.h"
#include "interactive/main_screen.h"
#include "interactive/messages.h"
#include "interactive/search.h"
#include "interactive/update.h"
#include "screen/message.h"
#include "store/book_view.h"

namespace kinfolio {

namespace {

// Numbered from 1 in the sequence of kFindMenu's entries, NEXT 1 to EXIT 7; change both together.
enum FindChoice { kNext = 1, kLast, kSearch, kUpdate, kDelete, kKey, kExit };

constexpr std::string_view kDeleteQuestion = "Delete current record [y/n]? ";

}  // namespace

void BrowseItems() {
  BookOrder order = BookOrder::kByName;
  ShowKeyIndicator(order);
  BookView& book = TheBook();
  SlotNo current = book.First(order);
  int choice = kNext;
  bool draw_menu = true;
  bool show_item = true;
  do {
    const DataItem& person = book.Visit(current);
    if (show_item) ShowItem(person, slot::kFirst, slot::kLast);
    ChooseMenuItem(StatusWindow, kFindMenu, choice, draw_menu);
    switch (choice) {
      case kNext:
        current = book.Next(order, current);
        draw_menu = false;
        show_item = true;
        break;
      case kLast:
        current = book.Previous(order, current);
        draw_menu = false;
        show_item = true;
        break;
      case kSearch:
        SearchItem(current, order);
        ShowKeyIndicator(order);
        draw_menu = true;
        // SearchItem blanks the form even when nothing is found, so the item must be shown again.
        show_item = true;
        break;
      case kUpdate:
        UpdateItem(current);
        draw_menu = true;
        show_item = true;
        break;
      case kDelete:
        // After a refusal or a "no" the same item is still on screen.
        show_item = false;
        if (!book.CanRemove()) {
          ShowError(message::kCannotDelete, true);
        } else if (AskYesNo(kDeleteQuestion)) {
          current = book.Remove(current, order);
          ShowRecordCount();
          show_item = true;
        }
        draw_menu = false;
        break;
      case kKey:
        // The current item stays; only later moves follow the other order.
        order = OtherOrder(order);
        ShowKeyIndicator(order);
        draw_menu = false;
        show_item = false;
        break;
      default:
        break;
    }
  } while (choice != kExit && !book.IsEmpty());
  ClearKeyIndicator();
  ClearFormFields(slot::kFirst, slot::kLast);
}

}  // namespace kinfolio
