#pragma once
// A person's identifier in exported cards and calendars: the same on every export, whatever else
// the book holds.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/book.h"

namespace kinfolio::exchange {

// SHA-1 digest (FIPS 180-4) of `bytes`.
std::array<std::uint8_t, 20> Sha1(std::string_view bytes);

// A name-based UUID (RFC 9562 version 5) of the last name, the first name and the birth date,
// in lower-case hexadecimal with hyphens. `repeat` tells apart people whose three are equal:
// 0 for the first of them, 1 for the next, and so on.
std::string PersonUuid(const DataItem& item, int repeat = 0);

// A UID as cards write it, "urn:uuid:" and letter case aside: the form two UIDs are compared in.
std::string PlainUid(std::string_view uid);

// 16 bytes as a UUID's text: lower-case hexadecimal, hyphens after the 4th, 6th, 8th and 10th.
std::string UuidText(const std::array<std::uint8_t, 16>& bytes);

// The UUID of each item; the second of two people with the same names and date has repeat 1.
std::vector<std::string> PersonUuids(const std::vector<DataItem>& items);

}  // namespace kinfolio::exchange
