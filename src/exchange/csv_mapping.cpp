#include "exchange/csv_mapping.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "exchange/phones.h"
#include "store/person_fields.h"
#include "text/text.h"

namespace kinfolio::exchange::csv {

namespace {

// The most column names the line about ignored columns shows.
constexpr std::size_t kShownColumns = 12;

// The most header names a message about a header row shows.
constexpr std::size_t kShownHeaderNames = 4;

std::string Trimmed(std::string_view text) {
  return std::string(TrimBlanks(text));
}

// ---- The header row ----

// Why a header row names no column a name is read from, in words that point at the cause.
std::string NoNameColumn(const std::vector<std::string>& names) {
  std::string shown;
  for (std::size_t i = 0; i < names.size() && i < kShownHeaderNames; ++i) {
    shown += (i > 0 ? ", \"" : "\"") + ShownText(names[i]) + "\"";
  }
  if (names.size() > kShownHeaderNames) shown += ", ...";
  std::string why =
      "its header row names no column a name is read from (\"Last name\", "
      "\"First name\", \"Name\", \"Display Name\" and the like), only " +
      shown;
  const std::string joined = names.empty() ? "" : Normalized(names.front());
  if (names.size() == 1 && (joined.find("lastname") != std::string::npos ||
                            joined.find("firstname") != std::string::npos)) {
    why +=
        ": its columns seem to be separated by something other than a comma, a semicolon or "
        "a tab";
  }
  return why;
}

bool IsNamePart(Part part) {
  return part == Part::kLastname || part == Part::kFirstname || part == Part::kFullName ||
         part == Part::kCompany;
}

// The addresses and phones of a header as they are met: the group a column of one belongs to.
class Groups {
 public:
  explicit Groups(Layout& layout) : layout_(layout) {}

  std::uint32_t Of(const ColumnName& entry, std::int32_t number) {
    switch (entry.Holds) {
      case Part::kStreet:
      case Part::kSuburb:
      case Part::kPostcode:
      case Part::kAddressLabel:
        return Address(entry, number);
      case Part::kPhone:
      case Part::kPhoneLabel:
        return Phone(entry, number);
      default:
        return 0;
    }
  }

 private:
  std::uint32_t Address(const ColumnName& entry, std::int32_t number) {
    // Kinfolio's Street and Outlook's Home Street are one address; a numbered one has its own.
    const std::uint64_t key =
        (static_cast<std::uint64_t>(entry.Of) << 32) | static_cast<std::uint64_t>(number);
    const auto [place, fresh] =
        addresses_.emplace(key, static_cast<std::uint32_t>(layout_.Addresses.size()));
    if (fresh) layout_.Addresses.push_back({.Of = entry.Of, .Numbered = entry.Numbered()});
    return place->second;
  }

  std::uint32_t Phone(const ColumnName& entry, std::int32_t number) {
    if (!entry.Numbered()) {
      layout_.Phones.push_back({.Of = entry.Of, .Preferred = entry.Preferred});
      return static_cast<std::uint32_t>(layout_.Phones.size() - 1);
    }
    const auto [place, fresh] =
        numbered_phones_.emplace(number, static_cast<std::uint32_t>(layout_.Phones.size()));
    if (fresh) layout_.Phones.push_back({.Numbered = true});
    PhoneValues& phone = layout_.Phones[place->second];
    if (!entry.Between.empty()) phone.Between = entry.Between;
    return place->second;
  }

  Layout& layout_;
  std::unordered_map<std::uint64_t, std::uint32_t> addresses_;       // kind and number: index
  std::unordered_map<std::int32_t, std::uint32_t> numbered_phones_;  // number: index
};

// The rows of the table that stand for others beside a column of another part, applied once the
// whole header is known: Thunderbird's "Birth Day" beside its "Birth Month".
void ApplyRowsBeside(Layout& layout) {
  const auto holds = [&layout](Part part) {
    return std::any_of(layout.Uses.begin(), layout.Uses.end(),
                       [part](const Layout::Use& use) { return use.Holds == part; });
  };
  for (Layout::Use& use : layout.Uses) {
    const std::optional<std::size_t> other = RowBeside(use.Row);
    if (!other || !holds(*ColumnNames()[*other].Beside)) continue;
    use.Row = *other;
    use.Holds = ColumnNames()[*other].Holds;
  }
}

}  // namespace

std::optional<Layout> ReadHeader(FieldReader& reader, std::optional<ByteCharset> bytes,
                                 std::string& error) {
  Layout layout;
  layout.HeaderBegin = reader.Offset();
  Groups groups(layout);
  std::unordered_set<std::string> names_seen;
  std::vector<std::string> first_names;  // the first few, for a message
  bool has_name = false;
  Field field;
  do {
    if (!reader.Next(field, error)) return std::nullopt;
    const std::size_t column = layout.Columns++;
    const std::string name = field.Raw.empty() ? "" : FieldValue(field, bytes);
    if (first_names.size() <= kShownHeaderNames) first_names.push_back(Trimmed(name));
    if (name.empty()) continue;  // a column without a name
    const std::string normalized = Normalized(name);
    if (names_seen.contains(normalized)) {
      layout.Again.push_back(column);
      continue;
    }
    const std::optional<KnownColumn> known = FindColumn(normalized);
    if (!known) continue;
    names_seen.insert(normalized);
    const ColumnName& entry = ColumnNames()[known->Row];
    has_name = has_name || IsNamePart(entry.Holds);
    layout.Uses.push_back({column, known->Row, entry.Holds, groups.Of(entry, known->Number)});
  } while (field.More);
  ApplyRowsBeside(layout);
  layout.HoldsValue.assign(layout.Columns, false);
  if (!has_name) {
    error = NoNameColumn(first_names);
    return std::nullopt;
  }
  return layout;
}

// ---- The rows ----

namespace {

// The values of a row that one column gives whole, by what they hold.
constexpr std::array<std::pair<Part, std::string RowValues::*>, 11> kScalars = {{
    {Part::kLastname, &RowValues::Lastname},
    {Part::kFirstname, &RowValues::Firstname},
    {Part::kPhoneticLastname, &RowValues::PhoneticLastname},
    {Part::kPhoneticFirstname, &RowValues::PhoneticFirstname},
    {Part::kFullName, &RowValues::FullName},
    {Part::kCompany, &RowValues::Company},
    {Part::kBirthday, &RowValues::Birthday},
    {Part::kBirthYear, &RowValues::BirthYear},
    {Part::kBirthMonth, &RowValues::BirthMonth},
    {Part::kBirthDay, &RowValues::BirthDay},
    {Part::kMessage, &RowValues::Message},
}};

}  // namespace

std::string* RowValues::Scalar(Part part) {
  for (const auto& [holds, member] : kScalars) {
    if (holds == part) return &(this->*member);
  }
  return nullptr;
}

void RowValues::Take(const Layout::Use& use, std::string value) {
  if (std::string* scalar = Scalar(use.Holds)) {
    if (scalar->empty()) *scalar = std::move(value);
    return;
  }
  switch (use.Holds) {
    case Part::kStreet: {
      std::string& street = Addresses[use.Group].Street;
      if (!street.empty()) street += ", ";
      street += value;
      break;
    }
    case Part::kSuburb:
      Addresses[use.Group].Suburb = std::move(value);
      break;
    case Part::kPostcode:
      Addresses[use.Group].Postcode = std::move(value);
      break;
    case Part::kAddressLabel:
      Addresses[use.Group].Label = std::move(value);
      break;
    case Part::kPhone:
      Phones[use.Group].Number = std::move(value);
      break;
    case Part::kPhoneLabel:
      Phones[use.Group].Label = std::move(value);
      break;
    default:
      break;
  }
}

void RowValues::Clear() {
  for (const auto& [holds, member] : kScalars) (this->*member).clear();
  for (AddressValues& address : Addresses) address.Clear();
  for (PhoneValues& phone : Phones) phone.Clear();
}

bool ReadRow(FieldReader& reader, std::optional<ByteCharset> bytes, Layout& layout, RowValues& row,
             RowRead& read, std::string& error) {
  read = RowRead{};
  std::size_t use = 0;
  Field field;
  do {
    if (!reader.Next(field, error)) return false;
    const std::size_t column = read.Fields++;
    if (field.Raw.empty()) continue;
    read.AnyValue = true;
    while (use < layout.Uses.size() && layout.Uses[use].Column < column) ++use;
    const bool used = use < layout.Uses.size() && layout.Uses[use].Column == column;
    if (used && layout.Uses[use].Holds != Part::kNothing) {
      row.Take(layout.Uses[use], FieldValue(field, bytes));
    } else if (column < layout.Columns) {
      const std::string_view says_nothing =
          used ? ColumnNames()[layout.Uses[use].Row].SaysNothing : std::string_view();
      if (says_nothing.empty() || !SameWord(TrimBlanks(field.Raw), says_nothing)) {
        layout.HoldsValue[column] = true;
      }
    }
  } while (field.More);
  return true;
}

// ---- The person of a row ----

bool AddressValues::IsHome() const {
  return Numbered ? PhoneKindOfLabel(Label) == PhoneKind::kHome : Of == PhoneKind::kHome;
}

std::string AddressValues::KindText() const {
  if (!Numbered) return std::string(PhoneKindWord(Of));
  if (Label.empty()) return "unlabelled";
  return LowerAscii(ShownText(Trimmed(Label)));
}

std::string AddressValues::Text() const {
  std::string text = Street;
  for (const std::string* part : {&Suburb, &Postcode}) {
    if (part->empty()) continue;
    if (!text.empty()) text += ", ";
    text += Trimmed(*part);
  }
  return text;
}

namespace {

// The last and first name of a row: the file's, else a whole name's last word as the last name,
// as for a vCard's FN, else a company's name whole as the last name.
void PutNames(const RowValues& row, Contact& contact) {
  contact[PersonField::kLastname] = row.Lastname;
  contact[PersonField::kFirstname] = row.Firstname;
  contact.PhoneticLastname = row.PhoneticLastname;
  contact.PhoneticFirstname = row.PhoneticFirstname;
  if (!row.Lastname.empty() || !row.Firstname.empty()) return;
  const std::string full = Trimmed(row.FullName);
  const std::size_t blank = full.rfind(' ');
  if (!full.empty() && blank != std::string::npos) {
    contact[PersonField::kFirstname] = Trimmed(full.substr(0, blank));
    contact[PersonField::kLastname] = full.substr(blank + 1);
  } else {
    contact[PersonField::kLastname] = full.empty() ? Trimmed(row.Company) : full;
  }
}

// One address: the home one, else the first that has any value; the others are left out.
void PutAddress(const RowValues& row, Contact& contact, std::vector<std::string>& left_out) {
  const auto has_value = [](const AddressValues& address) { return !address.Empty(); };
  auto chosen = std::find_if(row.Addresses.begin(), row.Addresses.end(),
                             [](const AddressValues& a) { return !a.Empty() && a.IsHome(); });
  if (chosen == row.Addresses.end()) {
    chosen = std::find_if(row.Addresses.begin(), row.Addresses.end(), has_value);
  }
  if (chosen != row.Addresses.end()) {
    contact[PersonField::kStreet] = chosen->Street;
    contact[PersonField::kSuburb] = chosen->Suburb;
    contact[PersonField::kPostcode] = chosen->Postcode;
  }
  for (auto address = row.Addresses.begin(); address != row.Addresses.end(); ++address) {
    if (address == chosen || address->Empty()) continue;
    left_out.push_back("the " + address->KindText() + " address \"" + ShownText(address->Text()) +
                       "\" is left out, the book holds one address");
  }
}

// The numbers of one phone: several where its field has what stands between them.
void SplitNumbers(const PhoneValues& phone, PhoneKind kind, bool preferred,
                  std::vector<LabelledPhone>& phones) {
  std::string_view rest = phone.Number;
  if (phone.Between.empty() || rest.find(phone.Between) == std::string_view::npos) {
    phones.push_back({phone.Number, kind, preferred});
    return;
  }
  while (true) {
    const std::size_t split = rest.find(phone.Between);
    const std::string number = Trimmed(rest.substr(0, split));
    if (!number.empty()) phones.push_back({number, kind, preferred});
    if (split == std::string_view::npos) return;
    rest.remove_prefix(split + phone.Between.size());
  }
}

// The numbers of a row as ChoosePhones takes them: a numbered one of the kind its label names,
// and preferred where the label starts with "*".
std::vector<LabelledPhone> LabelledPhones(const RowValues& row) {
  std::vector<LabelledPhone> phones;
  for (const PhoneValues& phone : row.Phones) {
    if (phone.Number.empty()) continue;
    if (phone.Numbered) {
      const std::string label = Trimmed(phone.Label);
      SplitNumbers(phone, PhoneKindOfLabel(label), label.starts_with('*'), phones);
    } else {
      SplitNumbers(phone, phone.Of, phone.Preferred, phones);
    }
  }
  return phones;
}

// The home and work numbers; each other number is left out, once.
void PutPhones(const RowValues& row, Contact& contact, std::vector<std::string>& left_out) {
  const std::vector<LabelledPhone> phones = LabelledPhones(row);
  ChosenPhones numbers = ChoosePhones(phones);
  contact[PersonField::kHomePhone] = std::move(numbers.Home);
  contact[PersonField::kWorkPhone] = std::move(numbers.Work);
  for (auto phone = phones.begin(); phone != phones.end(); ++phone) {
    const std::string& number = phone->Number;
    if (number == contact[PersonField::kHomePhone] || number == contact[PersonField::kWorkPhone]) {
      continue;
    }
    const auto same = [&number](const LabelledPhone& other) { return other.Number == number; };
    if (std::any_of(phones.begin(), phone, same)) continue;
    left_out.push_back("the " + std::string(PhoneKindWord(phone->Kind)) + " number \"" +
                       ShownText(number) +
                       "\" is left out, the book holds a home and a work number");
  }
}

// Thunderbird's three columns as one birthday text: YYYY-MM-DD, --MM-DD without a year.
std::string BirthdayOfParts(const std::string& year, const std::string& month,
                            const std::string& day) {
  const std::string y = Trimmed(year);
  std::string m = Trimmed(month);
  std::string d = Trimmed(day);
  if (y.empty() && m.empty() && d.empty()) return "";
  if (AllDigits(m) && m.size() == 1) m.insert(0, "0");
  if (AllDigits(d) && d.size() == 1) d.insert(0, "0");
  return (y.empty() ? "-" : y) + "-" + m + "-" + d;
}

}  // namespace

Contact MakeContact(const RowValues& row, std::vector<std::string>& left_out) {
  Contact contact;
  PutNames(row, contact);
  PutAddress(row, contact, left_out);
  PutPhones(row, contact, left_out);
  contact[PersonField::kBirthDate] =
      row.Birthday.empty() ? BirthdayOfParts(row.BirthYear, row.BirthMonth, row.BirthDay)
                           : row.Birthday;
  contact[PersonField::kMessage] = row.Message;
  return contact;
}

// ---- The columns nothing reads ----

std::string IgnoredColumnsLine(std::string_view text, char separator, const Layout& layout,
                               std::optional<ByteCharset> bytes) {
  FieldReader reader(text.substr(layout.HeaderBegin), separator);
  std::vector<std::string> shown;
  std::unordered_set<std::string_view> seen;        // names as the header has them
  std::unordered_set<std::string_view> seen_again;  // the same of names read a second time
  std::size_t more = 0;
  Field field;
  std::string error;
  std::size_t use = 0;
  std::size_t again = 0;
  for (std::size_t column = 0; column < layout.Columns; ++column) {
    if (!reader.Next(field, error)) break;
    while (use < layout.Uses.size() && layout.Uses[use].Column < column) ++use;
    while (again < layout.Again.size() && layout.Again[again] < column) ++again;
    const bool is_again = again < layout.Again.size() && layout.Again[again] == column;
    if (!layout.HoldsValue[column]) continue;  // read, or saying nothing in every row
    // A name seen before is passed over before its text is made; once the line is full, the
    // columns are only counted.
    std::unordered_set<std::string_view>& names = is_again ? seen_again : seen;
    if (shown.size() == kShownColumns) {
      more += !names.contains(field.Raw);
      continue;
    }
    if (!names.insert(field.Raw).second) continue;
    std::string name = ShownText(Trimmed(FieldValue(field, bytes)));
    name = name.empty() ? "a column without a name" : "\"" + name + "\"";
    if (is_again) name += " (a second time)";
    shown.push_back(name);
  }
  if (shown.empty()) return "";
  std::string line = "the book has no place for the column";
  line += shown.size() + more > 1 ? "s " : " ";
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (i > 0) line += i + 1 == shown.size() && more == 0 ? " and " : ", ";
    line += shown[i];
  }
  if (more > 0) line += " and " + std::to_string(more) + " more";
  return line + ", left out";
}

}  // namespace kinfolio::exchange::csv
