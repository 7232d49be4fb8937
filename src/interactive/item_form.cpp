/*
 * Moves a person between the book and the boxes on screen. An item becomes box texts, the form
 * runner edits those texts, and the check turns them into numbers kept beside them in the same
 * ItemForm. Only then can PersonOf build an item to store, so validation must come between editing
 * and storing. Functions that draw select ItemWindow and leave StatusWindow selected.
 */
#include "interactive/item_form.h"

#include <string>
#include <utility>

#include "common/today.h"
#include "common/windows.h"
#include "platform/services.h"
#include "screen/cursor.h"
#include "store/book_view.h"

namespace kinfolio {

namespace {

// The index is not checked; slot must be 0 to 10.
const FormField& Field(FieldSlot slot) {
  return kFormFieldTable[slot];
}

// The characters that the field of this slot accepts.
const CharSet& FieldCharacters(FieldSlot slot) {
  return *Field(slot).Keys;
}

// The item form's fields for the form runner; each edits its text of `form`.
class ItemFormFields : public FormFields {
 public:
  explicit ItemFormFields(ItemForm& form) : form_(form) {}
  const FormBox& Box(int field) const override { return Field(Slot(field)); }
  const CharSet& Allowed(int field) const override { return FieldCharacters(Slot(field)); }
  std::string Text(int field) const override { return form_[Slot(field)]; }
  // Accepts each text as typed; the fields are checked together later, in ValidateItemForm.
  bool Take(int field, std::string text) override {
    form_[Slot(field)] = std::move(text);
    return true;
  }

 private:
  static FieldSlot Slot(int field) { return static_cast<FieldSlot>(field); }
  ItemForm& form_;
};

// The value the box of this slot shows for `item`.
std::string BoxText(const DataItem& item, FieldSlot slot) {
  return FieldText(item, Field(slot).Field, Field(slot).Part);
}

}  // namespace

ItemForm FormOf(const DataItem& item) {
  ItemForm form;
  // Only texts are filled; the form's postcode and date numbers stay 0 until ValidateItemForm
  // succeeds.
  for (FieldSlot s = slot::kFirst; s <= slot::kLast; ++s) form[s] = BoxText(item, s);
  return form;
}

void ShowItem(const DataItem& item, FieldSlot first, FieldSlot last) {
  SelectWindow(ItemWindow);
  // A last beyond the table is cut off: with last 20 the loop ends after slot 10.
  for (int s = first; s <= last && s < kFormFieldCount; ++s) {
    const auto slot = static_cast<FieldSlot>(s);
    ShowInBox(Field(slot), BoxText(item, slot));
  }
  SelectWindow(StatusWindow);
}

void ClearFormFields(FieldSlot first, FieldSlot last) {
  SelectWindow(ItemWindow);
  for (int s = first; s <= last && s < kFormFieldCount; ++s)
    ShowInBox(Field(static_cast<FieldSlot>(s)), "");
  SelectWindow(StatusWindow);
}

KeyCode EditItemForm(ItemForm& form, FieldSlot start, FieldSlot first, FieldSlot last) {
  ItemFormFields fields(form);
  SetCursor(0);
  const KeyCode key = RunForm(fields, ItemWindow, start, first, last);
  // Puts back the cursor setting that RunInteractiveMode chose at the start.
  SetCursor(1);
  SelectWindow(StatusWindow);
  return key;
}

PersonEntry EntryOf(const ItemForm& form) {
  PersonEntry entry;
  for (FieldSlot s = slot::kFirst; s <= slot::kLast; ++s) {
    // The three date boxes share one person field, so they are skipped here and handed over as
    // separate texts below.
    if (Field(s).Part == DatePart::kNone) entry.Texts[Field(s).Field] = form[s];
  }
  entry.DayText = form[slot::kDayOfBirth];
  entry.MonthText = form[slot::kMonthOfBirth];
  entry.YearText = form[slot::kYearOfBirth];
  return entry;
}

bool ValidateItemForm(ItemForm& form, FieldSlot& go_on) {
  const PersonCheck check = CheckPerson(EntryOf(form), TodayAsBirthDate());
  if (!check.Ok()) {
    ShowError(check.Message, true);
    // A bad date leads to the month box, slot 7, the first of its three; a bad postcode leads to
    // slot 4.
    go_on = SlotOf(check.Field,
                   check.Field == PersonField::kBirthDate ? DatePart::kMonth : DatePart::kNone);
    return false;
  }
  // These numbers belong to the texts just checked; if a text is edited afterwards, the form must
  // be validated again.
  form.Postcode = check.Person.Postcode;
  form.Day = check.Person.DayOfBirth;
  form.Month = check.Person.MonthOfBirth;
  form.Year = check.Person.YearOfBirth;
  return true;
}

bool IsFutureBirthDate(std::uint8_t day, std::uint8_t month, std::uint16_t year) {
  return IsAfter({day, month, year}, TodayAsBirthDate());
}

DataItem PersonOf(const ItemForm& form) {
  DataItem person;
  for (FieldSlot s = slot::kFirst; s <= slot::kLast; ++s) {
    const PersonFieldInfo& stored = FieldInfo(Field(s).Field);
    if (stored.StoreText != nullptr) stored.StoreText(person, form[s]);
  }
  // Taken from the numbers, not the texts, so a form that was never validated would give zeros
  // here.
  person.Postcode = form.Postcode;
  person.DayOfBirth = form.Day;
  person.MonthOfBirth = form.Month;
  person.YearOfBirth = form.Year;
  return person;
}

void StoreItemForm(const ItemForm& form, SlotNo slot) {
  TheBook().StoreFields(slot, PersonOf(form));
}

}  // namespace kinfolio
