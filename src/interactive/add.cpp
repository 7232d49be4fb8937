/*
 * Fills the book one person at a time: the form is edited, checked, stored and blanked until Esc,
 * which drops whatever is typed.
 */
#include "interactive/add.h"

#include "common/windows.h"
#include "interactive/item_form.h"
#include "interactive/main_screen.h"
#include "interactive/messages.h"
#include "screen/message.h"
#include "store/book_view.h"

namespace kinfolio {

void AddItems() {
  ShowKeyHelp(kFormKeyHelp);
  ItemForm form;
  FieldSlot current = slot::kLastname;
  ClearFormFields(slot::kFirst, slot::kLast);
  while (EditItemForm(form, current, slot::kFirst, slot::kLast) != key::kEsc) {
    // ValidateItemForm has set current to the box to correct, and form keeps its texts, so editing
    // resumes there.
    if (!ValidateItemForm(form, current)) continue;
    // The book can fill up while ADD runs; a 256th item has no slot.
    if (TheBook().IsFull()) {
      ShowError(message::kBookFull, true);
      current = slot::kLastname;
      continue;
    }
    TheBook().Add(PersonOf(form));
    ShowRecordCount();
    form = ItemForm{};
    ClearFormFields(slot::kFirst, slot::kLast);
    current = slot::kLastname;
  }
  ClearFormFields(slot::kFirst, slot::kLast);
  SelectWindow(StatusWindow);
}

}  // namespace kinfolio
