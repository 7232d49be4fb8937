#include "exchange/csv.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "exchange/letters.h"
#include "exchange/phones.h"
#include "store/person_fields.h"
#include "text/text.h"

namespace kinfolio::exchange {

namespace {

// What a column of a file holds for the book.
enum class Part : std::uint8_t {
  kLastname,
  kFirstname,
  kPhoneticLastname,  // the last name as it is said, in any script
  kPhoneticFirstname,
  kFullName,  // the whole name, read when the file gives neither last nor first name
  kCompany,   // the name of a card that has no person's name
  kStreet,    // a line of the street; an address's lines are joined with ", "
  kSuburb,
  kPostcode,
  kAddressLabel,  // the kind of a numbered address: "Home", "Work"...
  kPhone,
  kPhoneLabel,  // the kind of a numbered phone: "Mobile", "Home Fax", "* Work"...
  kBirthday,
  kBirthYear,
  kBirthMonth,
  kBirthDay,
  kMessage,
};

// The kind of address or number a column is of. kNumbered: Google's "Phone 1 - Value", whose
// kind stands in its "Phone 1 - Label" column.
enum class Kind : std::uint8_t {
  kNone,
  kHome,
  kWork,
  kOther,
  kMobile,
  kFax,
  kPager,
  kPreferred,
  kNumbered,
};

struct ColumnName {
  std::string_view Name;  // case and blanks are ignored; "#" stands for a number from 1 to 99
  Part Holds = Part::kMessage;
  Kind Of = Kind::kNone;
};

// The column of Kinfolio's own files for a field of the book, named as the field is.
constexpr ColumnName KinfolioColumn(const PersonFieldInfo& info) {
  switch (info.Field) {
    case PersonField::kLastname:
      return {info.Name, Part::kLastname};
    case PersonField::kFirstname:
      return {info.Name, Part::kFirstname};
    case PersonField::kStreet:
      return {info.Name, Part::kStreet, Kind::kHome};
    case PersonField::kSuburb:
      return {info.Name, Part::kSuburb, Kind::kHome};
    case PersonField::kPostcode:
      return {info.Name, Part::kPostcode, Kind::kHome};
    case PersonField::kHomePhone:
      return {info.Name, Part::kPhone, Kind::kHome};  // also Outlook's and Thunderbird's
    case PersonField::kWorkPhone:
      return {info.Name, Part::kPhone, Kind::kWork};  // also Thunderbird's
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
    {"Phone # - Value", Part::kPhone, Kind::kNumbered},
    {"Phone # - Label", Part::kPhoneLabel, Kind::kNumbered},
    {"Address # - Label", Part::kAddressLabel, Kind::kNumbered},
    {"Address # - Street", Part::kStreet, Kind::kNumbered},
    {"Address # - City", Part::kSuburb, Kind::kNumbered},
    {"Address # - Postal Code", Part::kPostcode, Kind::kNumbered},
    // Google Contacts before 2023
    {"Name", Part::kFullName},
    {"Given Name", Part::kFirstname},
    {"Family Name", Part::kLastname},
    {"Organization # - Name", Part::kCompany},
    {"Phone # - Type", Part::kPhoneLabel, Kind::kNumbered},
    {"Address # - Type", Part::kAddressLabel, Kind::kNumbered},
    // Outlook
    {"Company", Part::kCompany},
    {"Home Street", Part::kStreet, Kind::kHome},
    {"Home Street 2", Part::kStreet, Kind::kHome},
    {"Home Street 3", Part::kStreet, Kind::kHome},
    {"Home City", Part::kSuburb, Kind::kHome},
    {"Home Postal Code", Part::kPostcode, Kind::kHome},
    {"Business Street", Part::kStreet, Kind::kWork},
    {"Business Street 2", Part::kStreet, Kind::kWork},
    {"Business Street 3", Part::kStreet, Kind::kWork},
    {"Business City", Part::kSuburb, Kind::kWork},
    {"Business Postal Code", Part::kPostcode, Kind::kWork},
    {"Other Street", Part::kStreet, Kind::kOther},
    {"Other Street 2", Part::kStreet, Kind::kOther},
    {"Other Street 3", Part::kStreet, Kind::kOther},
    {"Other City", Part::kSuburb, Kind::kOther},
    {"Other Postal Code", Part::kPostcode, Kind::kOther},
    {"Home Phone 2", Part::kPhone, Kind::kHome},
    {"Business Phone", Part::kPhone, Kind::kWork},
    {"Business Phone 2", Part::kPhone, Kind::kWork},
    {"Company Main Phone", Part::kPhone, Kind::kWork},
    {"Mobile Phone", Part::kPhone, Kind::kMobile},
    {"Car Phone", Part::kPhone, Kind::kMobile},
    {"Primary Phone", Part::kPhone, Kind::kPreferred},
    {"Other Phone", Part::kPhone, Kind::kOther},
    {"Assistant's Phone", Part::kPhone, Kind::kOther},
    {"Callback", Part::kPhone, Kind::kOther},
    {"ISDN", Part::kPhone, Kind::kOther},
    {"Radio Phone", Part::kPhone, Kind::kOther},
    {"TTY/TDD Phone", Part::kPhone, Kind::kOther},
    {"Telex", Part::kPhone, Kind::kOther},
    {"Home Fax", Part::kPhone, Kind::kFax},
    {"Business Fax", Part::kPhone, Kind::kFax},
    {"Other Fax", Part::kPhone, Kind::kFax},
    {"Pager", Part::kPhone, Kind::kPager},
    // Thunderbird
    {"Display Name", Part::kFullName},
    {"Organization", Part::kCompany},
    {"Mobile Number", Part::kPhone, Kind::kMobile},
    {"Fax Number", Part::kPhone, Kind::kFax},
    {"Pager Number", Part::kPhone, Kind::kPager},
    {"Home Address", Part::kStreet, Kind::kHome},
    {"Home Address 2", Part::kStreet, Kind::kHome},
    {"Home ZipCode", Part::kPostcode, Kind::kHome},
    {"Work Address", Part::kStreet, Kind::kWork},
    {"Work Address 2", Part::kStreet, Kind::kWork},
    {"Work City", Part::kSuburb, Kind::kWork},
    {"Work ZipCode", Part::kPostcode, Kind::kWork},
    {"Birth Year", Part::kBirthYear},
    {"Birth Month", Part::kBirthMonth},
    // "Birth Day" is "Birthday" to a reader that ignores blanks: beside a "Birth Month" column
    // the birthday column is taken as the day.
});

// Every column read: Kinfolio's own, then the other programs'.
constexpr auto kColumnNames = [] {
  std::array<ColumnName, kPersonFieldCount + kOtherColumnNames.size()> all{};
  for (std::size_t i = 0; i < kPersonFieldCount; ++i) all[i] = KinfolioColumn(kPersonFieldTable[i]);
  for (std::size_t i = 0; i < kOtherColumnNames.size(); ++i) {
    all[kPersonFieldCount + i] = kOtherColumnNames[i];
  }
  return all;
}();

// Numbered columns beyond this are passed over: Google numbers from 1, a few per person.
constexpr std::uint32_t kMaxNumber = 99;

// The most column names the line about ignored columns shows.
constexpr std::size_t kShownColumns = 12;

// A header name as the table is searched by: ASCII letters small, blanks left out.
std::string Normalized(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (const char c : name) {
    if (c != ' ' && c != '\t') out += LowerAscii(c);
  }
  return out;
}

// The table by normalized name, built once.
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

// The table entry of a normalized header name, and the number "#" stood for.
struct Known {
  std::size_t Entry = 0;
  std::uint32_t Number = 0;
};

std::optional<Known> Lookup(const std::string& name) {
  const auto& index = ColumnIndex();
  if (const auto found = index.find(name); found != index.end()) return Known{found->second, 0};
  const std::size_t first = name.find_first_of("0123456789");
  if (first == std::string::npos) return std::nullopt;
  std::size_t last = first;
  std::uint32_t number = 0;
  while (last < name.size() && name[last] >= '0' && name[last] <= '9' && number <= kMaxNumber) {
    number = number * 10 + static_cast<std::uint32_t>(name[last++] - '0');
  }
  if (number == 0 || number > kMaxNumber) return std::nullopt;
  std::string pattern = name.substr(0, first) + "#" + name.substr(last);
  const auto found = index.find(pattern);
  if (found == index.end() || kColumnNames[found->second].Name.find('#') == std::string::npos) {
    return std::nullopt;
  }
  return Known{found->second, number};
}

// The text the file is in, as UTF-8, or as the bytes of a single-byte character set for a file
// that is not UTF-8: Mac OS Roman where its lines end in CR alone (classic Mac programs),
// Windows-1252 elsewhere.
struct FileText {
  std::string Owned;  // the text converted from UTF-16
  std::string_view Text;
  std::optional<ByteCharset> Bytes;
};

bool LinesEndInCrAlone(std::string_view text) {
  const std::size_t end = text.find_first_of("\r\n");
  return end != std::string_view::npos && text[end] == '\r' &&
         (end + 1 == text.size() || text[end + 1] != '\n');
}

FileText Decode(std::string_view file) {
  FileText out;
  std::optional<ByteOrder> utf16;
  if (file.starts_with("\xEF\xBB\xBF")) {
    out.Text = file.substr(3);
    return out;
  }
  if (file.starts_with("\xFF\xFE")) {
    utf16 = ByteOrder::kLittleEndian, file.remove_prefix(2);
  } else if (file.starts_with("\xFE\xFF")) {
    utf16 = ByteOrder::kBigEndian, file.remove_prefix(2);
  } else if (file.size() >= 2 && file[0] != '\0' && file[1] == '\0') {
    utf16 = ByteOrder::kLittleEndian;  // a header row begins with a letter: UTF-16 without a mark
  } else if (file.size() >= 2 && file[0] == '\0' && file[1] != '\0') {
    utf16 = ByteOrder::kBigEndian;
  }
  if (utf16) {
    out.Owned = Utf16ToUtf8(file, *utf16);
    out.Text = out.Owned;
    return out;
  }
  out.Text = file;
  if (!IsUtf8(file)) {
    out.Bytes = LinesEndInCrAlone(file) ? ByteCharset::kMacRoman : ByteCharset::kWindows1252;
  }
  return out;
}

// One field as it stands in the file.
struct Field {
  std::string_view Raw;  // without its quotes; a quote inside is still doubled
  bool Quoted = false;
  bool More = false;  // a separator follows: the record goes on
};

// Fields and records of RFC 4180 with a separator of choice and CRLF, LF or CR line ends.
class FieldReader {
 public:
  FieldReader(std::string_view text, char separator) : text_(text), separator_(separator) {}

  bool AtEnd() const { return at_ >= text_.size(); }
  int Line() const { return line_; }
  std::size_t Offset() const { return at_; }

  // Reads one field; false, with `error` set, when the text is not CSV.
  bool Next(Field& field, std::string& error) {
    field = Field{};
    if (at_ < text_.size() && text_[at_] == separator_) {  // an empty field, the most common
      ++at_;
      field.More = true;
      return true;
    }
    if (at_ < text_.size() && text_[at_] == '"') {
      const int quote_line = line_;
      const std::size_t begin = ++at_;
      while (true) {
        const std::size_t stop = text_.find_first_of("\"\r\n", at_);
        if (stop == std::string_view::npos) {
          error = "the quoted field of line " + std::to_string(quote_line) + " never ends";
          return false;
        }
        at_ = stop;
        if (text_[at_] != '"') {
          SkipLineEnd();
          continue;
        }
        if (at_ + 1 < text_.size() && text_[at_ + 1] == '"') {
          at_ += 2;
          continue;
        }
        field.Raw = text_.substr(begin, at_ - begin);
        field.Quoted = true;
        ++at_;
        break;
      }
      if (at_ < text_.size() && text_[at_] != separator_ && text_[at_] != '\r' &&
          text_[at_] != '\n') {
        error = "line " + std::to_string(line_) + " has text after a closing quote";
        return false;
      }
    } else {
      const std::size_t begin = at_;
      while (at_ < text_.size() && text_[at_] != separator_ && text_[at_] != '\r' &&
             text_[at_] != '\n') {
        ++at_;
      }
      field.Raw = text_.substr(begin, at_ - begin);
    }
    if (at_ < text_.size() && text_[at_] == separator_) {
      ++at_;
      field.More = true;
    } else {
      SkipLineEnd();
    }
    return true;
  }

  // Passes over the line ends at the reading place; true when there was one.
  bool SkipLineEnd() {
    if (at_ >= text_.size()) return false;
    if (text_[at_] == '\r') {
      ++at_;
      if (at_ < text_.size() && text_[at_] == '\n') ++at_;
    } else if (text_[at_] == '\n') {
      ++at_;
    } else {
      return false;
    }
    ++line_;
    return true;
  }

 private:
  std::string_view text_;
  char separator_;
  std::size_t at_ = 0;
  int line_ = 1;
};

// The separator of a file: that of ',', ';' and tab which its first line (outside quotes) holds
// most of, a comma when it has none; or the one Excel's first line "sep=;" names.
char FindSeparator(std::string_view text, bool& sep_line) {
  sep_line = false;
  if (text.size() >= 5 && Normalized(text.substr(0, 4)) == "sep=" &&
      (text.size() == 5 || text[5] == '\r' || text[5] == '\n')) {
    sep_line = true;
    return text[4];
  }
  std::array<std::size_t, 3> counts{};
  constexpr std::array<char, 3> kSeparators = {',', ';', '\t'};
  bool quoted = false;
  for (const char c : text) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\r' || c == '\n') break;
    for (std::size_t s = 0; s < kSeparators.size(); ++s) counts[s] += c == kSeparators[s];
  }
  std::size_t best = 0;
  for (std::size_t s = 1; s < kSeparators.size(); ++s) {
    if (counts[s] > counts[best]) best = s;
  }
  return kSeparators[best];
}

// The text of a field: quotes undone, line breaks inside made LF, single bytes made UTF-8.
std::string Value(const Field& field, std::optional<ByteCharset> bytes) {
  if (field.Raw.find_first_of(field.Quoted ? "\"\r" : "\r") == std::string_view::npos) {
    return bytes ? ByteTextToUtf8(field.Raw, *bytes) : std::string(field.Raw);
  }
  std::string text;
  text.reserve(field.Raw.size());
  for (std::size_t i = 0; i < field.Raw.size(); ++i) {
    const char c = field.Raw[i];
    if (field.Quoted && c == '"') {
      ++i;  // the second of a doubled quote
    } else if (c == '\r') {
      if (i + 1 < field.Raw.size() && field.Raw[i + 1] == '\n') ++i;
      text += '\n';
      continue;
    }
    text += c;
  }
  return bytes ? ByteTextToUtf8(text, *bytes) : text;
}

std::string Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return std::string(text);
}

// The word a line gives a kind of address or number.
std::string_view KindWord(Kind kind) {
  switch (kind) {
    case Kind::kHome:
      return "home";
    case Kind::kWork:
      return "work";
    case Kind::kMobile:
      return "mobile";
    case Kind::kFax:
      return "fax";
    case Kind::kPager:
      return "pager";
    case Kind::kPreferred:
      return "primary";
    case Kind::kNone:
    case Kind::kOther:
    case Kind::kNumbered:
      break;
  }
  return "other";
}

// The values of one address of a row.
struct AddressValues {
  Kind Of = Kind::kNone;
  std::string Label{};
  std::string Street{};
  std::string Suburb{};
  std::string Postcode{};

  bool Empty() const { return Street.empty() && Suburb.empty() && Postcode.empty(); }
  bool IsHome() const {
    return Of == Kind::kHome ||
           (Of == Kind::kNumbered && PhoneKindOfLabel(Label) == PhoneKind::kHome);
  }
  std::string KindText() const {
    if (Of != Kind::kNumbered) return std::string(KindWord(Of));
    if (Label.empty()) return "unlabelled";
    std::string text = ShownText(Trimmed(Label));
    return LowerAscii(text);
  }
  void Clear() { Label.clear(), Street.clear(), Suburb.clear(), Postcode.clear(); }
};

// The values of one phone column (or numbered phone) of a row.
struct PhoneValues {
  Kind Of = Kind::kNone;
  std::string Label{};
  std::string Number{};  // Google puts several numbers of one label in one field, " ::: " between

  void Clear() { Label.clear(), Number.clear(); }
};

// How the columns of a file are read: the header row understood.
struct Layout {
  // A column the book reads, in the order of the columns.
  struct Use {
    std::size_t Column;
    Part Holds;
    std::uint32_t Group;  // the address or phone it belongs to
  };
  std::vector<Use> Uses;
  std::size_t Columns = 0;
  std::vector<AddressValues> Addresses;  // one for each address of the header
  std::vector<PhoneValues> Phones;       // one for each phone of the header
  std::vector<std::size_t> Again;        // the columns of a known name already read, in order
  std::vector<bool> HoldsValue;          // for each ignored column: some row has a value in it
  std::size_t HeaderBegin = 0;           // where the header row starts in the text
};

// The values of one row, by what they hold.
struct RowValues {
  std::string Lastname, Firstname, PhoneticLastname, PhoneticFirstname, FullName, Company, Birthday,
      BirthYear, BirthMonth, BirthDay, Message;

  std::string* Scalar(Part part) {
    switch (part) {
      case Part::kLastname:
        return &Lastname;
      case Part::kFirstname:
        return &Firstname;
      case Part::kPhoneticLastname:
        return &PhoneticLastname;
      case Part::kPhoneticFirstname:
        return &PhoneticFirstname;
      case Part::kFullName:
        return &FullName;
      case Part::kCompany:
        return &Company;
      case Part::kBirthday:
        return &Birthday;
      case Part::kBirthYear:
        return &BirthYear;
      case Part::kBirthMonth:
        return &BirthMonth;
      case Part::kBirthDay:
        return &BirthDay;
      case Part::kMessage:
        return &Message;
      default:
        return nullptr;
    }
  }
  void Clear() {
    for (std::string* text :
         {&Lastname, &Firstname, &PhoneticLastname, &PhoneticFirstname, &FullName, &Company,
          &Birthday, &BirthYear, &BirthMonth, &BirthDay, &Message}) {
      text->clear();
    }
  }
};

bool AllDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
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

// Numbers of one field: Google's " ::: " between several.
void SplitNumbers(const std::string& field, PhoneKind kind, bool preferred,
                  std::vector<LabelledPhone>& phones) {
  std::string_view rest = field;
  if (rest.find(":::") == std::string_view::npos) {
    phones.push_back({field, kind, preferred});
    return;
  }
  while (true) {
    const std::size_t split = rest.find(":::");
    const std::string number = Trimmed(rest.substr(0, split));
    if (!number.empty()) phones.push_back({number, kind, preferred});
    if (split == std::string_view::npos) return;
    rest.remove_prefix(split + 3);
  }
}

PhoneKind PhoneKindOf(Kind kind) {
  switch (kind) {
    case Kind::kHome:
      return PhoneKind::kHome;
    case Kind::kWork:
      return PhoneKind::kWork;
    case Kind::kMobile:
      return PhoneKind::kMobile;
    case Kind::kFax:
      return PhoneKind::kFax;
    case Kind::kPager:
      return PhoneKind::kPager;
    default:
      return PhoneKind::kOther;
  }
}

// The person of a row.
// The person of a row, and in `left_out` what the book has no place for.
Contact MakeContact(const RowValues& row, const Layout& layout,
                    std::vector<std::string>& left_out) {
  Contact contact;
  contact[PersonField::kLastname] = row.Lastname;
  contact[PersonField::kFirstname] = row.Firstname;
  contact.PhoneticLastname = row.PhoneticLastname;
  contact.PhoneticFirstname = row.PhoneticFirstname;
  if (contact[PersonField::kLastname].empty() && contact[PersonField::kFirstname].empty()) {
    // A card with only a whole name: its last word is the last name, as for a vCard's FN; a
    // company's name is the last name whole.
    const std::string full = Trimmed(row.FullName);
    const std::size_t blank = full.rfind(' ');
    if (!full.empty() && blank != std::string::npos) {
      contact[PersonField::kFirstname] = Trimmed(full.substr(0, blank));
      contact[PersonField::kLastname] = full.substr(blank + 1);
    } else {
      contact[PersonField::kLastname] = full.empty() ? Trimmed(row.Company) : full;
    }
  }

  // One address: the home one, else the first that has any value.
  const AddressValues* chosen = nullptr;
  for (const AddressValues& address : layout.Addresses) {
    if (!address.Empty() && address.IsHome()) {
      chosen = &address;
      break;
    }
  }
  for (const AddressValues& address : layout.Addresses) {
    if (chosen == nullptr && !address.Empty()) chosen = &address;
  }
  if (chosen != nullptr) {
    contact[PersonField::kStreet] = chosen->Street;
    contact[PersonField::kSuburb] = chosen->Suburb;
    contact[PersonField::kPostcode] = chosen->Postcode;
  }
  for (const AddressValues& address : layout.Addresses) {
    if (&address == chosen || address.Empty()) continue;
    std::string text = address.Street;
    for (const std::string* part : {&address.Suburb, &address.Postcode}) {
      if (part->empty()) continue;
      if (!text.empty()) text += ", ";
      text += Trimmed(*part);
    }
    left_out.push_back("the " + address.KindText() + " address \"" + ShownText(text) +
                       "\" is left out, the book holds one address");
  }

  std::vector<LabelledPhone> phones;
  for (const PhoneValues& phone : layout.Phones) {
    if (phone.Number.empty()) continue;
    if (phone.Of == Kind::kNumbered) {
      const std::string label = Trimmed(phone.Label);
      const bool preferred = label.starts_with('*');
      SplitNumbers(phone.Number, PhoneKindOfLabel(label), preferred, phones);
    } else {
      SplitNumbers(phone.Number, PhoneKindOf(phone.Of), phone.Of == Kind::kPreferred, phones);
    }
  }
  ChosenPhones numbers = ChoosePhones(phones);
  contact[PersonField::kHomePhone] = std::move(numbers.Home);
  contact[PersonField::kWorkPhone] = std::move(numbers.Work);
  for (std::size_t i = 0; i < phones.size(); ++i) {
    const std::string& number = phones[i].Number;
    if (number == contact[PersonField::kHomePhone] || number == contact[PersonField::kWorkPhone]) {
      continue;
    }
    bool said = false;
    for (std::size_t j = 0; j < i && !said; ++j) said = phones[j].Number == number;
    if (said) continue;
    static constexpr std::array<std::string_view, 6> kPhoneWords = {"home",  "work", "mobile",
                                                                    "other", "fax",  "pager"};
    left_out.push_back("the " + std::string(kPhoneWords[static_cast<std::size_t>(phones[i].Kind)]) +
                       " number \"" + ShownText(number) +
                       "\" is left out, the book holds a home and a work number");
  }

  contact[PersonField::kBirthDate] = row.Birthday;
  if (contact[PersonField::kBirthDate].empty()) {
    contact[PersonField::kBirthDate] = BirthdayOfParts(row.BirthYear, row.BirthMonth, row.BirthDay);
  }
  contact[PersonField::kMessage] = row.Message;
  return contact;
}

// The line about columns with a value that nothing reads, or "" when there are none.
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
    if (!layout.HoldsValue[column]) continue;  // read, or empty in every row
    if (use < layout.Uses.size() && layout.Uses[use].Column == column) continue;
    // A name seen before is passed over before its text is made; once the line is full, the
    // columns are only counted.
    if (shown.size() == kShownColumns) {
      more += !(is_again ? seen_again : seen).contains(field.Raw);
      continue;
    }
    if (!(is_again ? seen_again : seen).insert(field.Raw).second) continue;
    std::string name = ShownText(Trimmed(Value(field, bytes)));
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

// Why a header row names no column a name is read from, in words that point at the cause.
std::string NoNameColumn(const std::vector<std::string>& names) {
  std::string shown;
  for (std::size_t i = 0; i < names.size() && i < 4; ++i) {
    shown += (i > 0 ? ", \"" : "\"") + ShownText(names[i]) + "\"";
  }
  if (names.size() > 4) shown += ", ...";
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

// Reads the header row: the layout of the columns, or why the file cannot be read.
std::optional<Layout> ReadHeader(FieldReader& reader, std::optional<ByteCharset> bytes,
                                 std::string& error) {
  Layout layout;
  layout.HeaderBegin = reader.Offset();
  std::unordered_set<std::string> names_seen;
  std::unordered_map<std::uint64_t, std::uint32_t> address_groups;  // kind and number: index
  std::unordered_map<std::uint32_t, std::uint32_t> phone_groups;    // number: index
  std::vector<std::string> first_names;                             // the first few, for a message
  bool has_name = false;
  Field field;
  do {
    if (!reader.Next(field, error)) return std::nullopt;
    const std::size_t column = layout.Columns++;
    if (field.Raw.empty()) {  // a column without a name
      if (first_names.size() < 5) first_names.emplace_back();
      continue;
    }
    const std::string name = Value(field, bytes);
    if (first_names.size() < 5) first_names.push_back(Trimmed(name));
    const std::string normalized = Normalized(name);
    if (names_seen.contains(normalized)) {
      layout.Again.push_back(column);
      continue;
    }
    const std::optional<Known> known = Lookup(normalized);
    if (!known) continue;
    names_seen.insert(normalized);
    const ColumnName& entry = kColumnNames[known->Entry];
    std::uint32_t group = 0;
    switch (entry.Holds) {
      case Part::kStreet:
      case Part::kSuburb:
      case Part::kPostcode:
      case Part::kAddressLabel: {
        const std::uint64_t key = (static_cast<std::uint64_t>(entry.Of) << 32) |
                                  static_cast<std::uint64_t>(known->Number);
        const auto [place, fresh] =
            address_groups.emplace(key, static_cast<std::uint32_t>(layout.Addresses.size()));
        if (fresh) layout.Addresses.push_back({.Of = entry.Of});
        group = place->second;
        break;
      }
      case Part::kPhone:
      case Part::kPhoneLabel:
        if (entry.Of == Kind::kNumbered) {
          const auto [place, fresh] =
              phone_groups.emplace(known->Number, static_cast<std::uint32_t>(layout.Phones.size()));
          if (fresh) layout.Phones.push_back({.Of = Kind::kNumbered});
          group = place->second;
        } else {
          group = static_cast<std::uint32_t>(layout.Phones.size());
          layout.Phones.push_back({.Of = entry.Of});
        }
        break;
      default:
        has_name = has_name || entry.Holds == Part::kLastname || entry.Holds == Part::kFirstname ||
                   entry.Holds == Part::kFullName || entry.Holds == Part::kCompany;
        break;
    }
    layout.Uses.push_back({column, entry.Holds, group});
  } while (field.More);
  const auto holds = [&layout](Part part) {
    return std::any_of(layout.Uses.begin(), layout.Uses.end(),
                       [part](const Layout::Use& use) { return use.Holds == part; });
  };
  if (holds(Part::kBirthMonth)) {
    for (Layout::Use& use : layout.Uses) {
      if (use.Holds == Part::kBirthday) use.Holds = Part::kBirthDay;
    }
  }
  layout.HoldsValue.assign(layout.Columns, false);
  if (!has_name) {
    error = NoNameColumn(first_names);
    return std::nullopt;
  }
  return layout;
}

// Why a file is no CSV at all, seen from its first bytes, or "".
std::string NotText(std::string_view file, std::string_view text) {
  if (file.starts_with("PK\x03\x04")) {
    return "it is a ZIP archive, as a spreadsheet's own .xlsx or .ods file is, not CSV: save it "
           "from the spreadsheet as CSV";
  }
  if (text.find('\0') != std::string_view::npos) {
    return "it holds NUL bytes, which no CSV text has: it is not a text file, or UTF-16 without "
           "its byte order mark";
  }
  return "";
}

}  // namespace

std::string WriteCsv(const std::vector<DataItem>& items) {
  std::string out;
  out.reserve(100 + items.size() * 200);
  const auto append_field = [&out](std::string_view field) {
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
      out += field;
      return;
    }
    out += '"';
    for (const char c : field) {
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
  };
  // One column for each field, named as the field is.
  for (const PersonFieldInfo& field : kPersonFieldTable) {
    if (field.Field != kPersonFieldTable.front().Field) out += ',';
    out += field.Name;
  }
  out += "\r\n";
  for (const DataItem& item : items) {
    const Contact contact = ContactOf(item);
    for (const PersonFieldInfo& field : kPersonFieldTable) {
      if (field.Field != kPersonFieldTable.front().Field) out += ',';
      append_field(contact[field.Field]);
    }
    out += "\r\n";
  }
  return out;
}

std::string ReadCsv(std::string_view file, const ContactSink& each,
                    std::vector<std::string>& notes) {
  const FileText decoded = Decode(file);
  if (std::string why = NotText(file, decoded.Text); !why.empty()) return why;
  bool sep_line = false;
  const char separator = FindSeparator(decoded.Text, sep_line);
  FieldReader reader(decoded.Text, separator);
  std::string error;
  Field field;
  if (sep_line) {
    reader.Next(field, error);
  }
  while (reader.SkipLineEnd()) {
  }
  if (reader.AtEnd()) return "";  // an empty file holds no people, as a header row alone
  std::optional<Layout> layout = ReadHeader(reader, decoded.Bytes, error);
  if (!layout) return error;

  RowValues row;
  bool stored = false;  // the row holds values of an earlier line
  while (!reader.AtEnd()) {
    if (reader.SkipLineEnd()) continue;  // an empty line
    const int line = reader.Line();
    if (stored) {
      row.Clear();
      for (AddressValues& address : layout->Addresses) address.Clear();
      for (PhoneValues& phone : layout->Phones) phone.Clear();
      stored = false;
    }
    std::size_t column = 0;
    std::size_t use = 0;
    bool any_value = false;
    do {
      if (!reader.Next(field, error)) return error;
      if (!field.Raw.empty()) any_value = true;
      while (use < layout->Uses.size() && layout->Uses[use].Column < column) ++use;
      if (use < layout->Uses.size() && layout->Uses[use].Column == column) {
        if (!field.Raw.empty()) {
          stored = true;
          const Layout::Use& at = layout->Uses[use];
          std::string value = Value(field, decoded.Bytes);
          if (std::string* scalar = row.Scalar(at.Holds)) {
            if (scalar->empty()) *scalar = std::move(value);
          } else {
            switch (at.Holds) {
              case Part::kStreet: {
                std::string& street = layout->Addresses[at.Group].Street;
                if (!street.empty()) street += ", ";
                street += value;
                break;
              }
              case Part::kSuburb:
                layout->Addresses[at.Group].Suburb = std::move(value);
                break;
              case Part::kPostcode:
                layout->Addresses[at.Group].Postcode = std::move(value);
                break;
              case Part::kAddressLabel:
                layout->Addresses[at.Group].Label = std::move(value);
                break;
              case Part::kPhone:
                layout->Phones[at.Group].Number = std::move(value);
                break;
              case Part::kPhoneLabel:
                layout->Phones[at.Group].Label = std::move(value);
                break;
              default:
                break;
            }
          }
        }
      } else if (column < layout->Columns && !field.Raw.empty()) {
        layout->HoldsValue[column] = true;
      }
      ++column;
    } while (field.More);
    if (!any_value) continue;  // an empty line, or a row of empty fields
    if (column != layout->Columns) {
      return "line " + std::to_string(line) + " has " + std::to_string(column) +
             " fields, the header row " + std::to_string(layout->Columns);
    }
    if (each) {
      std::vector<std::string> left_out;
      Contact contact = MakeContact(row, *layout, left_out);
      each(std::move(contact), std::move(left_out));
    }
  }
  if (std::string line = IgnoredColumnsLine(decoded.Text, separator, *layout, decoded.Bytes);
      !line.empty()) {
    notes.push_back(std::move(line));
  }
  return "";
}

ReadResult ReadCsv(std::string_view file) {
  ReadResult result;
  result.Error = ReadCsv(
      file,
      [&result](Contact&& contact, std::vector<std::string>&& /*left_out*/) {
        result.Contacts.push_back(std::move(contact));
      },
      result.Notes);
  if (!result.Ok()) {
    result.Contacts.clear();
    result.Notes.clear();
  }
  return result;
}

}  // namespace kinfolio::exchange
