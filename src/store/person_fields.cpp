/*
 * Turns one stored field into display text, choosing the conversion by the kind in its table
 * entry.
 */
#include "store/person_fields.h"

#include <string>

namespace kinfolio {

std::string FieldText(const DataItem& item, PersonField field, DatePart part) {
  const PersonFieldInfo& info = FieldInfo(field);
  switch (info.Kind) {
    case FieldKind::kText:
    case FieldKind::kPhone:
      return std::string(info.TextOf(item));
    case FieldKind::kPostcode:
      return std::to_string(static_cast<std::int32_t>(item.Postcode));
    case FieldKind::kBirthDate:
      // kNone is caught first because PartInfo subtracts 1 to index its table.
      return part == DatePart::kNone ? std::string() : PartInfo(part).TextOf(item.GetBirthDate());
  }
  return {};
}

}  // namespace kinfolio
