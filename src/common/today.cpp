/*
 * Copies the day, month and year of the platform clock's date into the narrower fields of a
 * BirthDate.
 */
#include "common/today.h"

#include <cstdint>

#include "platform/services.h"

namespace kinfolio {

BirthDate TodayAsBirthDate() {
  const platform::Date today = platform::Sys().clock->Today();
  return {static_cast<std::uint8_t>(today.day), static_cast<std::uint8_t>(today.month),
          static_cast<std::uint16_t>(today.year)};
}

}  // namespace kinfolio
