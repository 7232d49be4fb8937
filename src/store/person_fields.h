#pragma once
// The fields of a person: the one table that names each of them (as files and messages name it,
// as the form labels it), says how much it holds, what kind of value it is, and how it is read
// from and written to a DataItem. The form, the listings and the exchange formats iterate it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "store/book.h"

namespace kinfolio {

// A person's fields, in the order the form, the listings and the exchange files give them.
enum class PersonField : std::uint8_t {
  kLastname,
  kFirstname,
  kStreet,
  kSuburb,
  kPostcode,
  kHomePhone,
  kWorkPhone,
  kBirthDate,
  kMessage,
};
inline constexpr std::size_t kPersonFieldCount = 9;

// What kind of value a field holds, which decides how it is checked, shown and fitted.
enum class FieldKind : std::uint8_t {
  kText,       // a text of at most Capacity characters
  kPhone,      // a text of at most Capacity characters that is a telephone number
  kPostcode,   // a number 0..999999, typed as up to Capacity digits
  kBirthDate,  // a BirthDate, typed in the three parts of kBirthDateParts
};

struct PersonFieldInfo {
  PersonField Field{};
  std::string_view Name;      // as files, columns and problem lines name it: "Last name"
  std::string_view Label;     // as the form labels its box: "Lastname: "
  std::uint8_t Capacity = 0;  // most characters of its text (digits for the postcode)
  FieldKind Kind = FieldKind::kText;
  bool Required = false;  // the form refuses it empty or blank
  // For the texts (kText, kPhone): the stored text and its store, cut to Capacity; null for the
  // numbers.
  std::string_view (*TextOf)(const DataItem& item) = nullptr;
  void (*StoreText)(DataItem& item, std::string_view text) = nullptr;
};

namespace person_field {

template <auto Member>
std::string_view StoredText(const DataItem& item) {
  return (item.*Member).View();
}

template <auto Member>
void StoreText(DataItem& item, std::string_view text) {
  (item.*Member).Assign(text);
}

// The entry of a text member of DataItem.
template <auto Member>
constexpr PersonFieldInfo Text(PersonField field, std::string_view name, std::string_view label,
                               FieldKind kind = FieldKind::kText, bool required = false) {
  using Stored = std::remove_cvref_t<decltype(std::declval<DataItem&>().*Member)>;
  return {field,
          name,
          label,
          static_cast<std::uint8_t>(Stored::kCapacity),
          kind,
          required,
          &StoredText<Member>,
          &StoreText<Member>};
}

}  // namespace person_field

inline constexpr std::array<PersonFieldInfo, kPersonFieldCount> kPersonFieldTable{{
    person_field::Text<&DataItem::Lastname>(PersonField::kLastname, "Last name",
                                            "Lastname: ", FieldKind::kText, true),
    person_field::Text<&DataItem::Firstname>(PersonField::kFirstname, "First name",
                                             "Firstname: ", FieldKind::kText, true),
    person_field::Text<&DataItem::Street>(PersonField::kStreet, "Street", "Street: "),
    person_field::Text<&DataItem::Suburb>(PersonField::kSuburb, "Suburb", "Suburb: "),
    {PersonField::kPostcode, "Postcode", "Postcode: ", 6, FieldKind::kPostcode},
    person_field::Text<&DataItem::HomePhone>(PersonField::kHomePhone, "Home phone",
                                             "Home Phone: ", FieldKind::kPhone),
    person_field::Text<&DataItem::WorkPhone>(PersonField::kWorkPhone, "Work phone",
                                             "Work Phone: ", FieldKind::kPhone),
    {PersonField::kBirthDate, "Birthday", "Birthday: ", 0, FieldKind::kBirthDate},
    person_field::Text<&DataItem::Message>(PersonField::kMessage, "Message", "Message: "),
}};

// Every field, in the table's order.
inline constexpr std::array<PersonField, kPersonFieldCount> kPersonFields = [] {
  std::array<PersonField, kPersonFieldCount> fields{};
  for (std::size_t i = 0; i < kPersonFieldCount; ++i) fields[i] = kPersonFieldTable[i].Field;
  return fields;
}();

constexpr const PersonFieldInfo& FieldInfo(PersonField field) {
  return kPersonFieldTable[static_cast<std::size_t>(field)];
}

// The table is indexed by the field.
static_assert([] {
  for (std::size_t i = 0; i < kPersonFieldCount; ++i) {
    if (static_cast<std::size_t>(kPersonFieldTable[i].Field) != i) return false;
  }
  return true;
}());

// The parts in which the form shows and takes a date of birth, in the form's order.
enum class DatePart : std::uint8_t { kNone, kMonth, kDay, kYear };

struct BirthDatePartInfo {
  DatePart Part{};
  std::string_view Label;  // "MonthOfBirth: "
  std::uint8_t Digits = 0;
  std::string (*TextOf)(const BirthDate& date) = nullptr;  // with Digits digits
};

inline constexpr std::array<BirthDatePartInfo, 3> kBirthDateParts{{
    {DatePart::kMonth, "MonthOfBirth: ", 2, &MonthDigits},
    {DatePart::kDay, "DayOfBirth: ", 2, &DayDigits},
    {DatePart::kYear, "YearOfBirth: ", 4, &YearDigits},
}};

constexpr const BirthDatePartInfo& PartInfo(DatePart part) {
  return kBirthDateParts[static_cast<std::size_t>(part) - 1];
}

// A field's value as the form shows it: the text itself; the postcode in decimal without padding
// (0 shows as 0); the date as one of its parts (`part`, needed for the date only).
std::string FieldText(const DataItem& item, PersonField field, DatePart part = DatePart::kNone);

// Calls `visit` with every field's entry, in order.
template <typename Visit>
constexpr void ForEachPersonField(Visit&& visit) {
  for (const PersonFieldInfo& info : kPersonFieldTable) visit(info);
}

// An array of one value for each field, keyed by the field.
template <typename T>
struct PerField {
  std::array<T, kPersonFieldCount> Values{};

  T& operator[](PersonField field) { return Values[static_cast<std::size_t>(field)]; }
  const T& operator[](PersonField field) const { return Values[static_cast<std::size_t>(field)]; }
  friend bool operator==(const PerField&, const PerField&) = default;
};

}  // namespace kinfolio
