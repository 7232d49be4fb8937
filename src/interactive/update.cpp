#include "interactive/update.h"

#include <string>

#include "interactive/item_form.h"
#include "screen/message.h"
#include "screen/text.h"
#include "screen/window.h"
#include "store/rings.h"

namespace kinfolio {

namespace {

// A form holding the item's fields as FIND shows them in the boxes.
ItemForm FormOf(const DataItem& item) {
  ItemForm form;
  form.Lastname = item.Lastname.View();
  form.Firstname = item.Firstname.View();
  form.Street = item.Street.View();
  form.Suburb = item.Suburb.View();
  form.PostcodeText = std::to_string(static_cast<std::int32_t>(item.Postcode));
  form.HomePhone = item.HomePhone.View();
  form.WorkPhone = item.WorkPhone.View();
  form.DayText = NumberText(item.DayOfBirth, 2);
  form.MonthText = NumberText(item.MonthOfBirth, 2);
  form.YearText = NumberText(item.YearOfBirth, 4);
  form.Message = item.Message.View();
  return form;
}

}  // namespace

void UpdateItem(SlotNo current) {
  const DataItem& item = Item(current);
  const std::string old_lastname(item.Lastname.View());
  const std::string old_firstname(item.Firstname.View());
  const BirthDate old_date = item.GetBirthDate();

  ItemForm form = FormOf(item);
  ShowKeyHelp(FormKeyHelp);
  FieldSlot at = slot::kLastname;
  bool accepted = false;
  while (!accepted && EditItemForm(form, at, 0, 10) != key::kEsc) {
    accepted = ValidateItemForm(form, at);
  }
  if (accepted) {
    const bool moves = form.Lastname != old_lastname || form.Firstname != old_firstname ||
                       BirthDate{form.Day, form.Month, form.Year} != old_date;
    if (moves) {
      // Out of both rings and in again at its new places; the slot comes straight back off the
      // free-slot stack, so the item keeps it.
      SlotNo slot = current;
      RemoveItem(slot, kNameOrder);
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
