#include "store/birth_date.h"

namespace kinfolio {

bool IsValidBirthDate(std::uint8_t day, std::uint8_t month, std::uint16_t year) {
  if (day == 0 && month == 0 && year == 0) return true;
  if (year > 9999 || day < 1 || day > 31 || month < 1 || month > 12) return false;
  if (month == 2) return day <= (year % 4 == 0 ? 29 : 28);
  if (month == 4 || month == 6 || month == 9 || month == 11) return day != 31;
  return true;
}

}  // namespace kinfolio
