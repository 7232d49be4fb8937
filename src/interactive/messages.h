#pragma once
// The error texts of interactive mode, shown on the message line with ShowError.

#include <string_view>

namespace kinfolio::message {

inline constexpr std::string_view kEmptyBook = "[001] - The database is empty";
inline constexpr std::string_view kInvalidBirthDate =
    "[002] - Invalid birth date, put 0/0/0 if unknown";
inline constexpr std::string_view kInvalidPostcode = "[004] - Invalid postcode, range is 0..999999";
inline constexpr std::string_view kBookFull = "[005] - Database is full, 255 records max. allowed";
inline constexpr std::string_view kCannotDelete =
    "[006] - Cannot delete, add some records and retry";
inline constexpr std::string_view kNamesMissing =
    "[007] - Lastname/Firstname fields must be supplied";
inline constexpr std::string_view kNotFound = "[008] - Item not found, check entry and retry";
inline constexpr std::string_view kAllWildcards = "[009] - Meta substitution illegal on all fields";
inline constexpr std::string_view kFutureBirthday = "[012] - This birthday has not occurred yet";

}  // namespace kinfolio::message
