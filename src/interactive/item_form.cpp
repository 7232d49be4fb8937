#include "interactive/item_form.h"

#include <string>
#include <utility>

#include "common/windows.h"
#include "interactive/messages.h"
#include "platform/services.h"
#include "store/book_view.h"
#include "text/text.h"

namespace kinfolio {

namespace {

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
  bool Take(int field, std::string text) override {
    form_[Slot(field)] = std::move(text);
    return true;
  }

 private:
  static FieldSlot Slot(int field) { return static_cast<FieldSlot>(field); }
  ItemForm& form_;
};

// ParseNumber without its error position: true on success.
bool ReadNumber(std::string_view text, std::int32_t& value) {
  std::int16_t code = 0;
  ParseNumber(text, value, code);
  return code == 0;
}

// The value the box of this slot shows for `item`.
std::string BoxText(const DataItem& item, FieldSlot slot) {
  return FieldText(item, Field(slot).Field, Field(slot).Part);
}

}  // namespace

ItemForm FormOf(const DataItem& item) {
  ItemForm form;
  for (FieldSlot s = slot::kFirst; s <= slot::kLast; ++s) form[s] = BoxText(item, s);
  return form;
}

void ShowItem(const DataItem& item, FieldSlot first, FieldSlot last) {
  SelectWindow(ItemWindow);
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
  SetCursor(1);
  SelectWindow(StatusWindow);
  return key;
}

bool ValidateItemForm(ItemForm& form, FieldSlot& go_on) {
  const auto refuse = [&go_on](std::string_view text, FieldSlot slot) {
    ShowError(text, true);
    go_on = slot;
    return false;
  };
  if (IsBlankText(form[slot::kLastname])) return refuse(message::kNamesMissing, slot::kLastname);
  if (IsBlankText(form[slot::kFirstname])) return refuse(message::kNamesMissing, slot::kFirstname);
  std::int32_t postcode = 0;
  if (!PostcodeFromText(form[slot::kPostcode], postcode)) {
    return refuse(message::kInvalidPostcode, slot::kPostcode);
  }
  std::uint8_t day = 0;
  std::uint8_t month = 0;
  std::uint16_t year = 0;
  if (!BirthDateFromText(form[slot::kDayOfBirth], form[slot::kMonthOfBirth],
                         form[slot::kYearOfBirth], day, month, year)) {
    return refuse(message::kInvalidBirthDate, slot::kMonthOfBirth);
  }
  if (IsFutureBirthDate(day, month, year)) {
    return refuse(message::kFutureBirthday, slot::kMonthOfBirth);
  }
  form.Postcode = postcode;
  form.Day = day;
  form.Month = month;
  form.Year = year;
  return true;
}

bool PostcodeFromText(std::string_view text, std::int32_t& value) {
  value = 0;
  if (text.empty()) return true;
  std::int32_t number = 0;
  if (!ReadNumber(text, number) || number < 0 || number > 999999) return false;
  value = number;
  return true;
}

bool BirthDateFromText(std::string_view day_text, std::string_view month_text,
                       std::string_view year_text, std::uint8_t& day, std::uint8_t& month,
                       std::uint16_t& year) {
  std::int32_t day_value = 0;
  std::int32_t month_value = 0;
  std::int32_t year_value = 0;
  if (!ReadNumber(day_text, day_value) || !ReadNumber(month_text, month_value) ||
      !ReadNumber(year_text, year_value)) {
    return false;
  }
  day = static_cast<std::uint8_t>(day_value & 0xFF);
  month = static_cast<std::uint8_t>(month_value & 0xFF);
  year = static_cast<std::uint16_t>(year_value & 0xFFFF);
  return BirthDate{day, month, year}.IsValid();
}

bool IsFutureBirthDate(std::uint8_t day, std::uint8_t month, std::uint16_t year) {
  const platform::Date today = platform::Sys().clock->Today();
  if (year != today.year) return year > today.year;
  if (month != today.month) return month > today.month;
  return day > today.day;
}

DataItem PersonOf(const ItemForm& form) {
  DataItem person;
  for (FieldSlot s = slot::kFirst; s <= slot::kLast; ++s) {
    const PersonFieldInfo& stored = FieldInfo(Field(s).Field);
    if (stored.StoreText != nullptr) stored.StoreText(person, form[s]);
  }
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
