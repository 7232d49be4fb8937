/*
 * Edits a copy of the stored item in the form and writes it back only after the copy has passed
 * validation.
 */
#include "interactive/update.h"

#include "common/windows.h"
#include "interactive/item_form.h"
#include "screen/message.h"
#include "store/book_view.h"

namespace kinfolio {

void UpdateItem(SlotNo current) {
  ItemForm form = FormOf(TheBook().Person(current));
  ShowKeyHelp(kFormKeyHelp);
  FieldSlot at = slot::kLastname;
  bool accepted = false;
  // Esc ends the loop with `accepted` still false, so the book is not written.
  while (!accepted && EditItemForm(form, at, slot::kFirst, slot::kLast) != key::kEsc) {
    accepted = ValidateItemForm(form, at);
  }
  if (accepted) TheBook().Update(current, PersonOf(form));
  SelectWindow(StatusWindow);
}

}  // namespace kinfolio
