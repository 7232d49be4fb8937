#include "exchange/vcard.h"

#include <cstddef>
#include <deque>
#include <optional>
#include <utility>

#include "exchange/content_line.h"
#include "exchange/letters.h"
#include "exchange/person_uid.h"
#include "text/cp437.h"

namespace kinfolio::exchange {

namespace {

// ---- Writing ----

void WriteCard(std::string& out, const DataItem& item, const std::string& uuid) {
  const Contact person = ContactOf(item);
  const auto text = [&person](PersonField field) { return EscapeText(person[field]); };
  const auto has = [&person](PersonField field) { return !person[field].empty(); };
  AppendFolded(out, "BEGIN:VCARD");
  AppendFolded(out, "VERSION:4.0");
  AppendFolded(out, "UID:urn:uuid:" + uuid);
  AppendFolded(out, "FN:" + EscapeText(FullName(item)));
  AppendFolded(out,
               "N:" + text(PersonField::kLastname) + ";" + text(PersonField::kFirstname) + ";;;");
  if (has(PersonField::kStreet) || has(PersonField::kSuburb) || has(PersonField::kPostcode)) {
    AppendFolded(out, "ADR;TYPE=home:;;" + text(PersonField::kStreet) + ";" +
                          text(PersonField::kSuburb) + ";;" + person[PersonField::kPostcode] + ";");
  }
  if (has(PersonField::kHomePhone)) {
    AppendFolded(out, "TEL;TYPE=home:" + text(PersonField::kHomePhone));
  }
  if (has(PersonField::kWorkPhone)) {
    AppendFolded(out, "TEL;TYPE=work:" + text(PersonField::kWorkPhone));
  }
  const std::string birthday = BirthdayText(item.GetBirthDate(), DateForm::kBasic);
  if (!birthday.empty()) AppendFolded(out, "BDAY:" + birthday);
  if (has(PersonField::kMessage)) AppendFolded(out, "NOTE:" + text(PersonField::kMessage));
  AppendFolded(out, "END:VCARD");
}

// ---- Reading ----

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = Lower(c);
  return out;
}

bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

// A physical line of the file and its number (from 1).
struct Line {
  std::string_view Text;
  int Number;
};

std::vector<Line> SplitLines(std::string_view file) {
  std::vector<Line> lines;
  int number = 1;
  while (!file.empty()) {
    const std::size_t end = file.find('\n');
    std::string_view text = file.substr(0, end);
    file.remove_prefix(end == std::string_view::npos ? file.size() : end + 1);
    if (text.ends_with('\r')) text.remove_suffix(1);
    lines.push_back({text, number++});
  }
  return lines;
}

// The part of a content line before its value: up to the first colon outside double quotes.
std::size_t ValueStart(std::string_view line) {
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == ':' && !quoted) return i;
  }
  return std::string_view::npos;
}

bool IsQuotedPrintable(std::string_view line) {
  const std::size_t colon = ValueStart(line);
  const std::string head = Lowered(line.substr(0, colon));
  return head.find("quoted-printable") != std::string::npos;
}

// A content line: a view into the file, or into `joined` when it was folded.
struct LogicalLine {
  std::string_view Text;
  int Number;
};

// Joins the soft line breaks of quoted-printable values (a line that ends in "=" goes on with
// the next one as it is) and folded lines (a line that begins with a blank or a tab continues
// the one before, without that blank).
std::vector<LogicalLine> Unfold(const std::vector<Line>& lines, std::deque<std::string>& joined) {
  std::vector<LogicalLine> logical;
  logical.reserve(lines.size());
  const auto folded = [&lines](std::size_t i) {
    return i < lines.size() && !lines[i].Text.empty() &&
           (lines[i].Text[0] == ' ' || lines[i].Text[0] == '\t');
  };
  const auto soft_break = [&lines](std::size_t i, std::string_view text) {
    return i + 1 < lines.size() && text.ends_with('=') && IsQuotedPrintable(text);
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    if (!folded(i + 1) && !soft_break(i, line.Text)) {
      logical.push_back({line.Text, line.Number});
      continue;
    }
    std::string& whole = joined.emplace_back(line.Text);
    while (true) {
      if (soft_break(i, whole)) {
        whole.pop_back();
        whole += lines[++i].Text;
      } else if (folded(i + 1)) {
        whole += lines[++i].Text.substr(1);
      } else {
        break;
      }
    }
    logical.push_back({whole, line.Number});
  }
  return logical;
}

// The parts of a content line, as views into the line.
struct Parameter {
  std::string_view Name;   // empty for a 2.1 parameter without "=", such as HOME
  std::string_view Value;  // as written, without the quotes around it
};

struct Property {
  std::string_view Name;  // group removed
  std::vector<Parameter> Parameters;
  std::string_view Value;
  int Line = 0;

  bool Is(std::string_view name) const { return SameWord(Name, name); }
  const Parameter* Find(std::string_view name) const {
    for (const Parameter& p : Parameters) {
      if (SameWord(p.Name, name)) return &p;
    }
    return nullptr;
  }
  // True when the TYPE parameters or the bare 2.1 parameters name `type`.
  bool HasType(std::string_view type) const {
    for (const Parameter& p : Parameters) {
      if (p.Name.empty() && SameWord(p.Value, type)) return true;
      if (!SameWord(p.Name, "type")) continue;
      std::string_view values = p.Value;
      while (true) {
        const std::size_t comma = values.find(',');
        if (SameWord(values.substr(0, comma), type)) return true;
        if (comma == std::string_view::npos) break;
        values.remove_prefix(comma + 1);
      }
    }
    return false;
  }
};

// Splits "group.NAME;P=V;P2="a:b":value"; nothing when there is no colon or no name. The
// property views `line`.
std::optional<Property> ParseProperty(const LogicalLine& line) {
  const std::size_t colon = ValueStart(line.Text);
  if (colon == std::string::npos) return std::nullopt;
  Property property;
  property.Line = line.Number;
  property.Value = line.Text.substr(colon + 1);
  std::string_view head = line.Text.substr(0, colon);
  // The pieces between semicolons outside quotes: the name, then the parameters.
  std::vector<std::string_view> pieces;
  bool quoted = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= head.size(); ++i) {
    if (i < head.size() && head[i] == '"') quoted = !quoted;
    if (i == head.size() || (head[i] == ';' && !quoted)) {
      pieces.push_back(head.substr(start, i - start));
      start = i + 1;
    }
  }
  std::string_view name = pieces[0];
  if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos) {
    name.remove_prefix(dot + 1);
  }
  if (name.empty()) return std::nullopt;
  for (const char c : name) {
    const bool word = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '_';
    if (!word) return std::nullopt;
  }
  property.Name = name;
  property.Parameters.reserve(pieces.size() - 1);
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    const std::string_view piece = pieces[i];
    const std::size_t equals = piece.find('=');
    Parameter parameter;
    if (equals == std::string_view::npos) {
      parameter.Value = piece;
    } else {
      parameter.Name = piece.substr(0, equals);
      parameter.Value = piece.substr(equals + 1);
      if (parameter.Value.size() >= 2 && parameter.Value.front() == '"' &&
          parameter.Value.back() == '"') {
        parameter.Value = parameter.Value.substr(1, parameter.Value.size() - 2);
      }
    }
    property.Parameters.push_back(parameter);
  }
  return property;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = Lower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string DecodeQuotedPrintable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '=' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
        HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The value's bytes as UTF-8: quoted-printable decoded, then read in its CHARSET.
std::string DecodedValue(const Property& property) {
  const Parameter* encoding = property.Find("encoding");
  const bool quoted_printable = (encoding && SameWord(encoding->Value, "quoted-printable")) ||
                                property.HasType("quoted-printable");
  std::string bytes =
      quoted_printable ? DecodeQuotedPrintable(property.Value) : std::string(property.Value);
  const Parameter* charset = property.Find("charset");
  if (!charset) return bytes;
  const std::string name = Lowered(charset->Value);
  if (name == "iso-8859-1" || name == "latin1" || name == "iso8859-1") {
    return ByteTextToUtf8(bytes, ByteCharset::kLatin1);
  }
  if (name == "iso-8859-15" || name == "latin9") return ByteTextToUtf8(bytes, ByteCharset::kLatin9);
  if (name == "windows-1252" || name == "cp1252") {
    return ByteTextToUtf8(bytes, ByteCharset::kWindows1252);
  }
  return bytes;  // UTF-8, US-ASCII and the rest: read as UTF-8
}

// A text value without its escapes: \n and \N are line breaks; \, \; \\ the character itself;
// a backslash before anything else stays (2.1 does not escape backslashes).
std::string Unescaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char next = text[i + 1];
    if (next == 'n' || next == 'N') {
      out += '\n';
      ++i;
    } else if (next == ',' || next == ';' || next == '\\') {
      out += next;
      ++i;
    } else {
      out += '\\';
    }
  }
  return out;
}

// The components of a structured value (N, ADR), split at each semicolon without a backslash.
std::vector<std::string> Components(std::string_view text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] == '\\') {
      ++i;
      continue;
    }
    if (i >= text.size() || text[i] == ';') {
      parts.push_back(Unescaped(text.substr(start, std::min(i, text.size()) - start)));
      start = i + 1;
    }
  }
  return parts;
}

std::string Component(const std::vector<std::string>& parts, std::size_t index) {
  return index < parts.size() ? parts[index] : std::string();
}

// Collects the properties of one card and makes the contact of them.
class CardReader {
 public:
  void Add(Property&& property) {
    if (property.Is("n") && !n_) {
      n_ = std::move(property);
    } else if (property.Is("fn") && !fn_) {
      fn_ = std::move(property);
    } else if (property.Is("adr")) {
      if (!home_address_ && property.HasType("home")) home_address_ = property;
      if (!any_address_ && !property.HasType("work")) any_address_ = property;
      if (!first_address_) first_address_ = property;
    } else if (property.Is("tel")) {
      if (!work_phone_ && property.HasType("work")) work_phone_ = property;
      if (!home_phone_ && property.HasType("home")) home_phone_ = property;
      if (!other_phone_ && !property.HasType("work") && !property.HasType("fax")) {
        other_phone_ = property;
      }
    } else if (property.Is("bday") && !birthday_) {
      birthday_ = std::move(property);
    } else if (property.Is("note") && !note_) {
      note_ = std::move(property);
    }
  }

  Contact Make() const {
    Contact contact;
    if (n_) {
      const std::vector<std::string> parts = Components(DecodedValue(*n_));
      contact[PersonField::kLastname] = Component(parts, 0);
      contact[PersonField::kFirstname] = Component(parts, 1);
    }
    if (contact[PersonField::kLastname].empty() && contact[PersonField::kFirstname].empty() &&
        fn_) {
      // A card with only a formatted name: the last word is taken as the last name.
      const std::string full = Unescaped(DecodedValue(*fn_));
      const std::size_t blank = full.rfind(' ');
      if (blank == std::string::npos) {
        contact[PersonField::kLastname] = full;
      } else {
        contact[PersonField::kFirstname] = full.substr(0, blank);
        contact[PersonField::kLastname] = full.substr(blank + 1);
      }
    }
    const std::optional<Property>& address =
        home_address_ ? home_address_ : (any_address_ ? any_address_ : first_address_);
    if (address) {
      const std::vector<std::string> parts = Components(DecodedValue(*address));
      for (const std::size_t street_part : {2, 1, 0}) {
        contact[PersonField::kStreet] = Component(parts, street_part);
        if (!contact[PersonField::kStreet].empty()) break;
      }
      contact[PersonField::kSuburb] = Component(parts, 3);
      contact[PersonField::kPostcode] = Component(parts, 5);
    }
    const std::optional<Property>& home = home_phone_ ? home_phone_ : other_phone_;
    if (home) contact[PersonField::kHomePhone] = PhoneText(*home);
    if (work_phone_) contact[PersonField::kWorkPhone] = PhoneText(*work_phone_);
    if (birthday_) contact[PersonField::kBirthDate] = BirthdayValue(*birthday_);
    if (note_) contact[PersonField::kMessage] = Unescaped(DecodedValue(*note_));
    return contact;
  }

 private:
  static std::string PhoneText(const Property& property) {
    std::string text = Unescaped(DecodedValue(property));
    if (SameWord(std::string_view(text).substr(0, 4), "tel:")) text.erase(0, 4);
    return text;
  }

  // The birthday text; a year that X-APPLE-OMIT-YEAR names is one the writer did not know.
  static std::string BirthdayValue(const Property& property) {
    std::string text = Unescaped(DecodedValue(property));
    const Parameter* omitted = property.Find("x-apple-omit-year");
    if (omitted && text.size() >= 4 && text.compare(0, 4, omitted->Value) == 0) {
      text = "--" + text.substr(text.size() >= 5 && text[4] == '-' ? 5 : 4);
    }
    return text;
  }

  std::optional<Property> n_, fn_, home_address_, any_address_, first_address_;
  std::optional<Property> home_phone_, work_phone_, other_phone_, birthday_, note_;
};

bool IsBase64Text(std::string_view text) {
  for (const char c : text) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                        (c >= '0' && c <= '9') || c == '+' || c == '/' || c == '=' || c == ' ' ||
                        c == '\t';
    if (!letter) return false;
  }
  return true;
}

std::string LineText(int number) {
  return "line " + std::to_string(number);
}

}  // namespace

std::string WriteVCards(const std::vector<DataItem>& items) {
  std::string out;
  out.reserve(items.size() * 300);
  const std::vector<std::string> uuids = PersonUuids(items);
  for (std::size_t i = 0; i < items.size(); ++i) WriteCard(out, items[i], uuids[i]);
  return out;
}

ReadResult ReadVCards(std::string_view file) {
  ReadResult result;
  const auto refuse = [&result](std::string why) {
    result.Contacts.clear();
    result.Error = std::move(why);
    return result;
  };
  if (file.starts_with("\xEF\xBB\xBF")) file.remove_prefix(3);
  std::deque<std::string> joined;
  const std::vector<LogicalLine> lines = Unfold(SplitLines(file), joined);
  std::optional<CardReader> card;
  int card_line = 0;
  // After a base64 value (a 2.1 PHOTO), the lines of letters that some phones write without
  // folding them belong to it, up to the next line that is a property.
  bool in_base64 = false;
  for (const LogicalLine& line : lines) {
    if (line.Text.find_first_not_of(" \t") == std::string::npos) continue;
    std::optional<Property> property = ParseProperty(line);
    if (!property && in_base64 && IsBase64Text(line.Text)) continue;
    if (!property) {
      return refuse(LineText(line.Number) + " is not a vCard line");
    }
    const Parameter* encoding = property->Find("encoding");
    in_base64 =
        (encoding && (SameWord(encoding->Value, "base64") || SameWord(encoding->Value, "b"))) ||
        property->HasType("base64");
    const bool begin = property->Is("begin") && SameWord(property->Value, "vcard");
    const bool end = property->Is("end") && SameWord(property->Value, "vcard");
    if (!card) {
      if (!begin) {
        return refuse(LineText(line.Number) + " is outside a card (BEGIN:VCARD expected)");
      }
      card.emplace();
      card_line = line.Number;
    } else if (begin) {
      return refuse("the card of " + LineText(card_line) + " has no END:VCARD before " +
                    LineText(line.Number));
    } else if (end) {
      result.Contacts.push_back(card->Make());
      card.reset();
    } else {
      card->Add(std::move(*property));
    }
  }
  if (card) return refuse("the card of " + LineText(card_line) + " has no END:VCARD");
  if (result.Contacts.empty()) return refuse("there is no card in it");
  return result;
}

}  // namespace kinfolio::exchange
