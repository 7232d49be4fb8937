#include "exchange/csv_columns.h"

#include <array>
#include <unordered_map>

#include "store/person_fields.h"
#include "text/text.h"

namespace kinfolio::exchange::csv {

namespace {

// The column of Kinfolio's own files for a field of the book, named as the field is.
constexpr ColumnName KinfolioColumn(const PersonFieldInfo& info) {
  switch (info.Field) {
    case PersonField::kLastname:
      return {info.Name, Part::kLastname};
    case PersonField::kFirstname:
      return {info.Name, Part::kFirstname};
    case PersonField::kStreet:
      return {info.Name, Part::kStreet, PhoneKind::kHome};
    case PersonField::kSuburb:
      return {info.Name, Part::kSuburb, PhoneKind::kHome};
    case PersonField::kPostcode:
      return {info.Name, Part::kPostcode, PhoneKind::kHome};
    case PersonField::kHomePhone:
      return {info.Name, Part::kPhone, PhoneKind::kHome};  // also Outlook's and Thunderbird's
    case PersonField::kWorkPhone:
      return {info.Name, Part::kPhone, PhoneKind::kWork};  // also Thunderbird's
    case PersonField::kBirthDate:
      return {info.Name, Part::kBirthday};  // also Google's and Outlook's
    case PersonField::kMessage:
      break;
  }
  return {info.Name, Part::kMessage};
}

// The columns of other programs' files: Google Contacts' (today's and before 2023), Outlook's
// (the desktop program's and the web's) and Thunderbird's. A name that two programs use is
// listed once, under the first.
constexpr auto kOtherColumnNames = std::to_array<ColumnName>({
    // Google Contacts
    {"Notes", Part::kMessage},
    {"Phonetic Last Name", Part::kPhoneticLastname},
    {"Phonetic First Name", Part::kPhoneticFirstname},
    {"Organization Name", Part::kCompany},
    // Several numbers of one label in one field: "0412 345 678 ::: 0499 000 111".
    {.Name = "Phone # - Value", .Holds = Part::kPhone, .Between = ":::"},
    {"Phone # - Label", Part::kPhoneLabel},
    {"Address # - Label", Part::kAddressLabel},
    {"Address # - Street", Part::kStreet},
    {"Address # - City", Part::kSuburb},
    {"Address # - Postal Code", Part::kPostcode},
    // Google Contacts before 2023
    {"Name", Part::kFullName},
    {"Given Name", Part::kFirstname},
    {"Family Name", Part::kLastname},
    {"Organization # - Name", Part::kCompany},
    {"Phone # - Type", Part::kPhoneLabel},
    {"Address # - Type", Part::kAddressLabel},
    // Outlook
    {"Company", Part::kCompany},
    {"Home Street", Part::kStreet, PhoneKind::kHome},
    {"Home Street 2", Part::kStreet, PhoneKind::kHome},
    {"Home Street 3", Part::kStreet, PhoneKind::kHome},
    {"Home City", Part::kSuburb, PhoneKind::kHome},
    {"Home Postal Code", Part::kPostcode, PhoneKind::kHome},
    {"Business Street", Part::kStreet, PhoneKind::kWork},
    {"Business Street 2", Part::kStreet, PhoneKind::kWork},
    {"Business Street 3", Part::kStreet, PhoneKind::kWork},
    {"Business City", Part::kSuburb, PhoneKind::kWork},
    {"Business Postal Code", Part::kPostcode, PhoneKind::kWork},
    {"Other Street", Part::kStreet, PhoneKind::kOther},
    {"Other Street 2", Part::kStreet, PhoneKind::kOther},
    {"Other Street 3", Part::kStreet, PhoneKind::kOther},
    {"Other City", Part::kSuburb, PhoneKind::kOther},
    {"Other Postal Code", Part::kPostcode, PhoneKind::kOther},
    {"Home Phone 2", Part::kPhone, PhoneKind::kHome},
    {"Business Phone", Part::kPhone, PhoneKind::kWork},
    {"Business Phone 2", Part::kPhone, PhoneKind::kWork},
    {"Company Main Phone", Part::kPhone, PhoneKind::kWork},
    {"Mobile Phone", Part::kPhone, PhoneKind::kMobile},
    {"Car Phone", Part::kPhone, PhoneKind::kMobile},
    {.Name = "Primary Phone", .Holds = Part::kPhone, .Preferred = true},
    {"Other Phone", Part::kPhone, PhoneKind::kOther},
    {"Assistant's Phone", Part::kPhone, PhoneKind::kOther},
    {"Callback", Part::kPhone, PhoneKind::kOther},
    {"ISDN", Part::kPhone, PhoneKind::kOther},
    {"Radio Phone", Part::kPhone, PhoneKind::kOther},
    {"TTY/TDD Phone", Part::kPhone, PhoneKind::kOther},
    {"Telex", Part::kPhone, PhoneKind::kOther},
    {"Home Fax", Part::kPhone, PhoneKind::kFax},
    {"Business Fax", Part::kPhone, PhoneKind::kFax},
    {"Other Fax", Part::kPhone, PhoneKind::kFax},
    {"Pager", Part::kPhone, PhoneKind::kPager},
    // The columns the desktop program fills in every row, whatever it knows of the person.
    {.Name = "Gender", .SaysNothing = "Unspecified"},
    {.Name = "Sensitivity", .SaysNothing = "Normal"},
    {.Name = "Priority", .SaysNothing = "Normal"},
    {.Name = "Private", .SaysNothing = "False"},
    {.Name = "Anniversary", .SaysNothing = "0/0/00"},  // as its Birthday is without a date
    // Thunderbird
    {"Display Name", Part::kFullName},
    {"Organization", Part::kCompany},
    {"Mobile Number", Part::kPhone, PhoneKind::kMobile},
    {"Fax Number", Part::kPhone, PhoneKind::kFax},
    {"Pager Number", Part::kPhone, PhoneKind::kPager},
    {"Home Address", Part::kStreet, PhoneKind::kHome},
    {"Home Address 2", Part::kStreet, PhoneKind::kHome},
    {"Home ZipCode", Part::kPostcode, PhoneKind::kHome},
    {"Work Address", Part::kStreet, PhoneKind::kWork},
    {"Work Address 2", Part::kStreet, PhoneKind::kWork},
    {"Work City", Part::kSuburb, PhoneKind::kWork},
    {"Work ZipCode", Part::kPostcode, PhoneKind::kWork},
    {"Birth Year", Part::kBirthYear},
    {"Birth Month", Part::kBirthMonth},
    // "Birth Day" is "Birthday" to a header read with blanks ignored: beside a "Birth Month"
    // column it is the day of the month.
    {.Name = "Birth Day", .Holds = Part::kBirthDay, .Beside = Part::kBirthMonth},
});

constexpr auto kColumnNames = [] {
  std::array<ColumnName, kPersonFieldCount + kOtherColumnNames.size()> all{};
  for (std::size_t i = 0; i < kPersonFieldCount; ++i) all[i] = KinfolioColumn(kPersonFieldTable[i]);
  for (std::size_t i = 0; i < kOtherColumnNames.size(); ++i) {
    all[kPersonFieldCount + i] = kOtherColumnNames[i];
  }
  return all;
}();

// The table by normalized name, the first row of each name, built once.
const std::unordered_map<std::string, std::size_t>& ColumnIndex() {
  static const std::unordered_map<std::string, std::size_t> index = [] {
    std::unordered_map<std::string, std::size_t> map;
    for (std::size_t i = 0; i < kColumnNames.size(); ++i) {
      map.emplace(Normalized(kColumnNames[i].Name), i);
    }
    return map;
  }();
  return index;
}

}  // namespace

std::span<const ColumnName> ColumnNames() {
  return kColumnNames;
}

std::string Normalized(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (const char c : name) {
    if (c != ' ' && c != '\t') out += LowerAscii(c);
  }
  return out;
}

std::optional<KnownColumn> FindColumn(const std::string& normalized) {
  const auto& index = ColumnIndex();
  if (const auto found = index.find(normalized); found != index.end()) {
    return KnownColumn{found->second, 0};
  }
  // A numbered name: its first run of digits stands for "#".
  const std::size_t first = normalized.find_first_of("0123456789");
  if (first == std::string::npos) return std::nullopt;
  const std::size_t last =
      std::min(normalized.find_first_not_of("0123456789", first), normalized.size());
  const std::optional<std::int32_t> number = ParsedNumber(normalized.substr(first, last - first));
  if (!number || *number == 0 || *number > kMaxColumnNumber) return std::nullopt;
  const std::string pattern = normalized.substr(0, first) + "#" + normalized.substr(last);
  const auto found = index.find(pattern);
  if (found == index.end() || !kColumnNames[found->second].Numbered()) return std::nullopt;
  return KnownColumn{found->second, *number};
}

std::optional<std::size_t> RowBeside(std::size_t row) {
  const std::string name = Normalized(kColumnNames[row].Name);
  for (std::size_t other = row + 1; other < kColumnNames.size(); ++other) {
    if (kColumnNames[other].Beside && Normalized(kColumnNames[other].Name) == name) return other;
  }
  return std::nullopt;
}

}  // namespace kinfolio::exchange::csv
