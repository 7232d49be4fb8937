#include "interactive/update.h"

#include <string>

#include "common/windows.h"
#include "interactive/item_form.h"
#include "screen/message.h"
#include "store/rings.h"

namespace kinfolio {

void UpdateItem(SlotNo current) {
  const DataItem& item = Item(current);
  const std::string old_lastname(item.Lastname.View());
  const std::string old_firstname(item.Firstname.View());
  const BirthDate old_date = item.GetBirthDate();

  ItemForm form = FormOf(item);
  ShowKeyHelp(kFormKeyHelp);
  FieldSlot at = slot::kLastname;
  bool accepted = false;
  while (!accepted && EditItemForm(form, at, slot::kFirst, slot::kLast) != key::kEsc) {
    accepted = ValidateItemForm(form, at);
  }
  if (accepted) {
    const bool moves = form[slot::kLastname] != old_lastname ||
                       form[slot::kFirstname] != old_firstname ||
                       BirthDate{form.Day, form.Month, form.Year} != old_date;
    if (moves) {
      // Out of both rings and in again at its new places; the slot comes straight back off the
      // free-slot stack, so the item keeps it.
      SlotNo slot = current;
      RemoveItem(slot, BookOrder::kByName);
      slot = AllocateSlot();
      StoreItemForm(form, slot);
      LinkItem(slot);
    } else {
      StoreItemForm(form, current);
    }
    ModifiedFlag = true;
  }
  SelectWindow(StatusWindow);
}

}  // namespace kinfolio
