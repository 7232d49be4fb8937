#include "store/person_fields.h"

#include "text/text.h"

namespace kinfolio::person_field {

std::string PostcodeText(const DataItem& item) {
  return std::to_string(static_cast<std::int32_t>(item.Postcode));
}

std::string MonthText(const DataItem& item) {
  return NumberText(item.MonthOfBirth, 2);
}

std::string DayText(const DataItem& item) {
  return NumberText(item.DayOfBirth, 2);
}

std::string YearText(const DataItem& item) {
  return NumberText(item.YearOfBirth, 4);
}

}  // namespace kinfolio::person_field
