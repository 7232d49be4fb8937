#include "store/person_fields.h"

#include <string>

namespace kinfolio::person_field {

std::string PostcodeText(const DataItem& item) {
  return std::to_string(static_cast<std::int32_t>(item.Postcode));
}

std::string MonthText(const DataItem& item) {
  return MonthDigits(item.GetBirthDate());
}

std::string DayText(const DataItem& item) {
  return DayDigits(item.GetBirthDate());
}

std::string YearText(const DataItem& item) {
  return YearDigits(item.GetBirthDate());
}

}  // namespace kinfolio::person_field
