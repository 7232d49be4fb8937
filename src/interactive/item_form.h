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
#include "store/check_person.h"
#include "store/person_fields.h"

namespace kinfolio {

// Index 0..10 into kFormFieldTable: the form's boxes, the date of birth taking three.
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
// The whole form.
inline constexpr FieldSlot kFirst = kLastname;
inline constexpr FieldSlot kLast = kMessage;
}  // namespace slot

inline constexpr int kFormFieldCount = slot::kLast + 1;

// The working record of a form in use: the text of each box, keyed by its slot; the numbers are
// set by ValidateItemForm.
struct ItemForm {
  std::array<std::string, kFormFieldCount> Texts{};
  std::int32_t Postcode = 0;
  std::uint8_t Day = 0;
  std::uint8_t Month = 0;
  std::uint16_t Year = 0;

  std::string& operator[](FieldSlot slot) { return Texts[slot]; }
  const std::string& operator[](FieldSlot slot) const { return Texts[slot]; }
};

// One box of the form; column and row are relative to the ItemWindow's inner area. Its label,
// its length and the characters it takes come from the person's field (and, for the date of
// birth, the part) that it shows.
struct FormField : FormBox {
  const CharSet* Keys = &kTextKeys;  // the characters it takes
  PersonField Field = PersonField::kLastname;
  DatePart Part = DatePart::kNone;  // which part of the date of birth; kNone for the rest
};

namespace form_field {

constexpr const CharSet& KeysOf(FieldKind kind) {
  switch (kind) {
    case FieldKind::kPostcode:
      return kDigitKeys;
    case FieldKind::kBirthDate:
      return kDateKeys;
    case FieldKind::kText:
    case FieldKind::kPhone:
      break;
  }
  return kTextKeys;
}

constexpr FormField At(int column, int row, PersonField field, DatePart part = DatePart::kNone) {
  const PersonFieldInfo& info = FieldInfo(field);
  const bool date = part != DatePart::kNone;
  return {{static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row),
           date ? PartInfo(part).Digits : info.Capacity, date ? PartInfo(part).Label : info.Label},
          &KeysOf(info.Kind),
          field,
          part};
}

}  // namespace form_field

inline constexpr std::array<FormField, kFormFieldCount> kFormFieldTable = {{
    form_field::At(19, 2, PersonField::kLastname),
    form_field::At(54, 2, PersonField::kFirstname),
    form_field::At(19, 4, PersonField::kStreet),
    form_field::At(19, 6, PersonField::kSuburb),
    form_field::At(19, 8, PersonField::kPostcode),
    form_field::At(19, 10, PersonField::kHomePhone),
    form_field::At(54, 10, PersonField::kWorkPhone),
    form_field::At(19, 12, PersonField::kBirthDate, DatePart::kMonth),
    form_field::At(42, 12, PersonField::kBirthDate, DatePart::kDay),
    form_field::At(65, 12, PersonField::kBirthDate, DatePart::kYear),
    form_field::At(19, 14, PersonField::kMessage),
}};

// The slot of the box that shows `field` (its month for the date of birth).
constexpr FieldSlot SlotOf(PersonField field, DatePart part = DatePart::kNone) {
  for (FieldSlot s = 0; s < kFormFieldCount; ++s) {
    if (kFormFieldTable[s].Field == field &&
        (part == DatePart::kNone || kFormFieldTable[s].Part == part)) {
      return s;
    }
  }
  return slot::kFirst;
}

static_assert(SlotOf(PersonField::kLastname) == slot::kLastname &&
              SlotOf(PersonField::kPostcode) == slot::kPostcode &&
              SlotOf(PersonField::kBirthDate, DatePart::kMonth) == slot::kMonthOfBirth &&
              SlotOf(PersonField::kBirthDate, DatePart::kDay) == slot::kDayOfBirth &&
              SlotOf(PersonField::kBirthDate, DatePart::kYear) == slot::kYearOfBirth &&
              SlotOf(PersonField::kMessage) == slot::kMessage);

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
// The form's texts as a person to check.
PersonEntry EntryOf(const ItemForm& form);
// Checks the form with CheckPerson; at the first failure shows its message, names in `go_on` the
// slot at which the user goes on and returns false. On success fills the form's numbers.
bool ValidateItemForm(ItemForm& form, FieldSlot& go_on);
// True when the date is later than today.
bool IsFutureBirthDate(std::uint8_t day, std::uint8_t month, std::uint16_t year);
// The person a validated form holds.
DataItem PersonOf(const ItemForm& form);
// Copies a validated form into the item at `slot`; the ring links stay as they are.
void StoreItemForm(const ItemForm& form, SlotNo slot);

}  // namespace kinfolio
