#pragma once
// The item form: eleven labelled fields in the ItemWindow that show one item and through which
// the user types one; its working record, its checks and the copy into the item table.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "screen/field.h"
#include "screen/form.h"
#include "screen/keys.h"
#include "screen/message.h"
#include "store/birth_date.h"
#include "store/book.h"
#include "store/person_fields.h"

namespace kinfolio {

// Index 0..10 into kFormFieldTable.
using FieldSlot = std::uint8_t;

namespace slot {
inline constexpr FieldSlot kLastname = 0;
inline constexpr FieldSlot kFirstname = 1;
inline constexpr FieldSlot kStreet = 2;
inline constexpr FieldSlot kSuburb = 3;
inline constexpr FieldSlot kPostcode = 4;
inline constexpr FieldSlot kHomePhone = 5;
inline constexpr FieldSlot kWorkPhone = 6;
inline constexpr FieldSlot kMonthOfBirth = 7;
inline constexpr FieldSlot kDayOfBirth = 8;
inline constexpr FieldSlot kYearOfBirth = 9;
inline constexpr FieldSlot kMessage = 10;
}  // namespace slot

inline constexpr int kFormFieldCount = kPersonFieldCount;

// The working record of a form in use; the numbers are set by ValidateItemForm.
struct ItemForm {
  std::string Lastname;
  std::string Firstname;
  std::string Street;
  std::string Suburb;
  std::string PostcodeText;
  std::int32_t Postcode = 0;
  std::string HomePhone;
  std::string WorkPhone;
  std::string DayText;
  std::uint8_t Day = 0;
  std::string MonthText;
  std::uint8_t Month = 0;
  std::string YearText;
  std::uint16_t Year = 0;
  std::string Message;
};

// One field of the form; column and row are relative to the ItemWindow's inner area. The slot's
// entry in kPersonFieldTable gives its length and its stored value.
struct FormField : FormBox {
  const CharSet* Keys = &kTextKeys;       // the characters it takes
  std::string ItemForm::*Text = nullptr;  // what the field edits
};

namespace form_field {
constexpr FormField At(int column, int row, FieldSlot slot, std::string_view label,
                       const CharSet& keys, std::string ItemForm::*text) {
  return {{static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row),
           kPersonFieldTable[slot].Length, label},
          &keys,
          text};
}
}  // namespace form_field

inline constexpr std::array<FormField, kFormFieldCount> kFormFieldTable = {{
    form_field::At(19, 2, slot::kLastname, "Lastname: ", kTextKeys, &ItemForm::Lastname),
    form_field::At(54, 2, slot::kFirstname, "Firstname: ", kTextKeys, &ItemForm::Firstname),
    form_field::At(19, 4, slot::kStreet, "Street: ", kTextKeys, &ItemForm::Street),
    form_field::At(19, 6, slot::kSuburb, "Suburb: ", kTextKeys, &ItemForm::Suburb),
    form_field::At(19, 8, slot::kPostcode, "Postcode: ", kDigitKeys, &ItemForm::PostcodeText),
    form_field::At(19, 10, slot::kHomePhone, "Home Phone: ", kTextKeys, &ItemForm::HomePhone),
    form_field::At(54, 10, slot::kWorkPhone, "Work Phone: ", kTextKeys, &ItemForm::WorkPhone),
    form_field::At(19, 12, slot::kMonthOfBirth, "MonthOfBirth: ", kDateKeys, &ItemForm::MonthText),
    form_field::At(42, 12, slot::kDayOfBirth, "DayOfBirth: ", kDateKeys, &ItemForm::DayText),
    form_field::At(65, 12, slot::kYearOfBirth, "YearOfBirth: ", kDateKeys, &ItemForm::YearText),
    form_field::At(19, 14, slot::kMessage, "Message: ", kTextKeys, &ItemForm::Message),
}};

// A form holding the item's fields as the boxes show them.
ItemForm FormOf(const DataItem& item);

// The key help shown while ADD or UPDATE waits in the form: Enter symbol, arrows and key names
// highlighted.
inline constexpr KeyHelpPanel kFormKeyHelp{15,
                                           2,
                                           {kNextFieldHelp,
                                            "   \x02"
                                            "F2\x05-Add Record    \x02"
                                            "ESC\x05-Exit",
                                            kUpDownHelp, kCursorHelp,
                                            "   \x02^Y\x05-Delete To EOL   \x02"
                                            "DEL\x05-Delete Char"}};

// Shows the item's fields of slots first..last in their boxes.
void ShowItem(const DataItem& item, FieldSlot first, FieldSlot last);
// Blanks the boxes of slots first..last.
void ClearFormFields(FieldSlot first, FieldSlot last);
// Lets the user edit fields first..last, beginning at `start`; returns F2 or Esc.
KeyCode EditItemForm(ItemForm& form, FieldSlot start, FieldSlot first, FieldSlot last);
// Checks the form in order; at the first failure shows its message, names in `go_on` the slot
// at which the user goes on and returns false. On success fills the form's numbers.
bool ValidateItemForm(ItemForm& form, FieldSlot& go_on);
// An empty text is 0; otherwise a number 0..999999.
bool PostcodeFromText(std::string_view text, std::int32_t& value);
// Reads the three texts (none may be empty) and checks the date.
bool BirthDateFromText(std::string_view day_text, std::string_view month_text,
                       std::string_view year_text, std::uint8_t& day, std::uint8_t& month,
                       std::uint16_t& year);
// True when the date is later than today.
bool IsFutureBirthDate(std::uint8_t day, std::uint8_t month, std::uint16_t year);
// Copies a validated form into the item at `slot`; the ring links stay as they are.
void StoreItemForm(const ItemForm& form, SlotNo slot);

}  // namespace kinfolio
