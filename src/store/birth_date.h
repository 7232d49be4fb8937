#pragma once
// The dates of birth the book holds.

#include <cstdint>

namespace kinfolio {

// 0/0/0 (unknown), or a real date of the years 0..9999 (every fourth year a leap year). Year 0
// with a day and a month is a birthday whose year is not known.
bool IsValidBirthDate(std::uint8_t day, std::uint8_t month, std::uint16_t year);

}  // namespace kinfolio
