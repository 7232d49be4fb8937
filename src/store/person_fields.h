#pragma once
// The fields of a person, in the order the item form shows them: each one's length, its value as
// text and, for the texts, how a typed text is stored.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "store/book.h"

namespace kinfolio {

struct PersonField {
  std::uint8_t Length = 0;  // most characters (digits for the numbers) of its text
  // The stored value as the form shows it: the text itself; the postcode in decimal without
  // padding; the month and day of birth with two digits, the year with four.
  std::string (*Text)(const DataItem& item) = nullptr;
  // Stores a typed text, cut to the length; null for the numbers, which are stored once checked
  // and converted (the postcode and the date of birth).
  void (*StoreText)(DataItem& item, std::string_view text) = nullptr;
};

namespace person_field {

template <auto Member>
std::string StoredText(const DataItem& item) {
  return std::string((item.*Member).View());
}

template <auto Member>
void StoreText(DataItem& item, std::string_view text) {
  (item.*Member).Assign(text);
}

// The entry of a text member of DataItem.
template <auto Member>
constexpr PersonField Text() {
  using Stored = std::remove_cvref_t<decltype(std::declval<DataItem&>().*Member)>;
  return {static_cast<std::uint8_t>(Stored::kCapacity), &StoredText<Member>, &StoreText<Member>};
}

std::string PostcodeText(const DataItem& item);
std::string MonthText(const DataItem& item);
std::string DayText(const DataItem& item);
std::string YearText(const DataItem& item);

}  // namespace person_field

inline constexpr int kPersonFieldCount = 11;

inline constexpr std::array<PersonField, kPersonFieldCount> kPersonFieldTable{{
    person_field::Text<&DataItem::Lastname>(),
    person_field::Text<&DataItem::Firstname>(),
    person_field::Text<&DataItem::Street>(),
    person_field::Text<&DataItem::Suburb>(),
    {6, &person_field::PostcodeText},
    person_field::Text<&DataItem::HomePhone>(),
    person_field::Text<&DataItem::WorkPhone>(),
    {2, &person_field::MonthText},
    {2, &person_field::DayText},
    {4, &person_field::YearText},
    person_field::Text<&DataItem::Message>(),
}};

}  // namespace kinfolio
