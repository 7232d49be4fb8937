#pragma once
// The error texts of interactive mode, shown on the message line with ShowError.

#include <string_view>

#include "store/check_person.h"

namespace kinfolio::message {

inline constexpr std::string_view kEmptyBook = "[001] - The database is empty";
// The checks of a person's fields have theirs in the store, which ADD, UPDATE and import share.
inline constexpr std::string_view kInvalidBirthDate = person_message::kInvalidBirthDate;
inline constexpr std::string_view kInvalidPostcode = person_message::kInvalidPostcode;
inline constexpr std::string_view kBookFull = "[005] - Database is full, 255 records max. allowed";
inline constexpr std::string_view kCannotDelete =
    "[006] - Cannot delete, add some records and retry";
inline constexpr std::string_view kNamesMissing = person_message::kNamesMissing;
inline constexpr std::string_view kNotFound = "[008] - Item not found, check entry and retry";
inline constexpr std::string_view kAllWildcards = "[009] - Meta substitution illegal on all fields";
inline constexpr std::string_view kFutureBirthday = person_message::kFutureBirthday;

}  // namespace kinfolio::message
