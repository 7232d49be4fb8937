#include "exchange/sync_card.h"

#include <cstddef>
#include <optional>
#include <vector>

#include "exchange/content_line.h"
#include "exchange/vcard.h"
#include "text/cp437.h"

namespace kinfolio::exchange {

namespace {

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

bool ContainsWord(std::string_view text, std::string_view word) {
  for (std::size_t i = 0; i + word.size() <= text.size(); ++i) {
    if (SameWord(text.substr(i, word.size()), word)) return true;
  }
  return false;
}

// One content line of the card: the bytes it takes in the file (its folded continuations and
// line ends included) and its text unfolded.
struct CardLine {
  std::size_t Begin = 0;
  std::size_t End = 0;
  std::string Text;
  // The parts of Text: "group." and the name, the parameters (each ";..."), the value.
  std::string_view Group;
  std::string_view Name;
  std::vector<std::string_view> Parameters;
  std::string_view Value;
};

std::size_t ValueStart(std::string_view line) {
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == ':' && !quoted) return i;
  }
  return std::string_view::npos;
}

void SplitLine(CardLine& line) {
  const std::string_view text = line.Text;
  const std::size_t colon = ValueStart(text);
  if (colon == std::string_view::npos) return;
  line.Value = text.substr(colon + 1);
  const std::string_view head = text.substr(0, colon);
  bool quoted = false;
  std::size_t start = 0;
  bool first = true;
  for (std::size_t i = 0; i <= head.size(); ++i) {
    if (i < head.size() && head[i] == '"') quoted = !quoted;
    if (i == head.size() || (head[i] == ';' && !quoted)) {
      const std::string_view piece = head.substr(start, i - start);
      if (first) {
        const std::size_t dot = piece.rfind('.');
        line.Group = dot == std::string_view::npos ? std::string_view() : piece.substr(0, dot + 1);
        line.Name = dot == std::string_view::npos ? piece : piece.substr(dot + 1);
        first = false;
      } else {
        line.Parameters.push_back(piece);
      }
      start = i + 1;
    }
  }
}

std::vector<CardLine> CardLines(std::string_view card) {
  std::vector<CardLine> lines;
  std::size_t at = 0;
  while (at < card.size()) {
    const std::size_t newline = card.find('\n', at);
    const std::size_t end = newline == std::string_view::npos ? card.size() : newline + 1;
    std::string_view text = card.substr(at, end - at);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    const bool continues = !lines.empty() && !text.empty() && (text[0] == ' ' || text[0] == '\t');
    const bool soft_break = !lines.empty() && lines.back().Text.ends_with('=') &&
                            ContainsWord(lines.back().Text.substr(0, ValueStart(lines.back().Text)),
                                         "quoted-printable");
    if (continues || soft_break) {
      CardLine& last = lines.back();
      if (continues) {
        last.Text += text.substr(1);
      } else {
        last.Text.pop_back();
        last.Text += text;
      }
      last.End = end;
    } else {
      lines.push_back({at, end, std::string(text), {}, {}, {}, {}});
    }
    at = end;
  }
  for (CardLine& line : lines) SplitLine(line);
  return lines;
}

bool Is(const CardLine& line, std::string_view name) {
  return SameWord(line.Name, name);
}

bool HasType(const CardLine& line, std::string_view type) {
  for (const std::string_view parameter : line.Parameters) {
    const std::size_t equals = parameter.find('=');
    if (equals == std::string_view::npos) {
      if (SameWord(parameter, type)) return true;
      continue;
    }
    if (!SameWord(parameter.substr(0, equals), "type")) continue;
    std::string_view values = parameter.substr(equals + 1);
    if (values.size() >= 2 && values.front() == '"' && values.back() == '"') {
      values = values.substr(1, values.size() - 2);
    }
    while (true) {
      const std::size_t comma = values.find(',');
      if (SameWord(values.substr(0, comma), type)) return true;
      if (comma == std::string_view::npos) break;
      values.remove_prefix(comma + 1);
    }
  }
  return false;
}

// The raw components of a structured value, split at each semicolon without a backslash.
std::vector<std::string> RawComponents(std::string_view value) {
  std::vector<std::string> parts(1);
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) {
      parts.back() += value.substr(i, 2);
      ++i;
    } else if (value[i] == ';') {
      parts.emplace_back();
    } else {
      parts.back() += value[i];
    }
  }
  return parts;
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += ';';
    out += parts[i];
  }
  return out;
}

// The first name as a card holds it: none for a person with one name only.
std::string_view CardFirstname(const DataItem& person) {
  const std::string_view first = person.Firstname.View();
  return first == kOneNameFirstname ? std::string_view() : first;
}

std::string Escaped(std::string_view cp437) {
  return EscapeText(Cp437ToUtf8(cp437));
}

// A line to append, folded, with CRLF or with the card's own line end.
std::string Folded(std::string_view line, bool crlf) {
  std::string out;
  AppendFolded(out, line);
  if (!crlf) {
    std::string lf;
    for (const char c : out) {
      if (c != '\r') lf += c;
    }
    return lf;
  }
  return out;
}

// The properties of the card that hold the book's fields, as the reading of cards takes them.
struct Targets {
  std::optional<std::size_t> N, Fn, Address, HomePhone, WorkPhone, Birthday, Note, End;
  std::string Version;
};

Targets FindTargets(const std::vector<CardLine>& lines) {
  Targets found;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const CardLine& line = lines[i];
    if (Is(line, "version") && found.Version.empty()) found.Version = line.Value;
    if (Is(line, "n") && !found.N) found.N = i;
    if (Is(line, "fn") && !found.Fn) found.Fn = i;
    if (Is(line, "adr") && !found.Address && HasType(line, "home")) found.Address = i;
    if (Is(line, "tel") && !found.HomePhone && HasType(line, "home")) found.HomePhone = i;
    if (Is(line, "tel") && !found.WorkPhone && HasType(line, "work")) found.WorkPhone = i;
    if (Is(line, "bday") && !found.Birthday) found.Birthday = i;
    if (Is(line, "note") && !found.Note) found.Note = i;
    if (Is(line, "end") && SameWord(line.Value, "vcard")) found.End = i;
  }
  return found;
}

// The head of a line rewritten: its group, name and parameters, less those that say how the old
// value was encoded (the new one is plain UTF-8) and the year an old birthday left out.
std::string HeadOf(const CardLine& line) {
  std::string head(line.Group);
  head += line.Name;
  for (const std::string_view parameter : line.Parameters) {
    const std::string_view name = parameter.substr(0, parameter.find('='));
    if (SameWord(name, "encoding") || SameWord(name, "charset") ||
        SameWord(name, "x-apple-omit-year") || SameWord(parameter, "quoted-printable") ||
        SameWord(parameter, "base64")) {
      continue;
    }
    head += ';';
    head += parameter;
  }
  return head;
}

struct Edit {
  std::optional<std::size_t> Line;   // the line replaced or removed; none: added before END
  std::string Head;                  // for a new line
  std::optional<std::string> Value;  // none: the line is removed
};

std::string PhoneValue(const std::optional<std::size_t>& line, const std::vector<CardLine>& lines,
                       std::string_view cp437) {
  const std::string utf8 = Cp437ToUtf8(cp437);
  if (line && SameWord(lines[*line].Value.substr(0, 4), "tel:")) return "tel:" + utf8;
  return EscapeText(utf8);
}

}  // namespace

CardFile ReadCardFile(std::string_view bytes) {
  CardFile card;
  const ReadResult read = ReadVCards(bytes);
  if (!read.Ok()) {
    card.Error = read.Error;
    return card;
  }
  if (read.Contacts.size() != 1) {
    card.Error = "it holds " + std::to_string(read.Contacts.size()) + " cards";
    return card;
  }
  card.Texts = read.Contacts.front();
  card.Fitted = FitContact(card.Texts);
  for (const CardLine& line : CardLines(bytes)) {
    if (Is(line, "uid")) {
      card.Uid = std::string(line.Value);
      break;
    }
  }
  return card;
}

std::string PatchCard(std::string_view card, const DataItem& person, const FieldSet& fields) {
  const std::vector<CardLine> lines = CardLines(card);
  const Targets targets = FindTargets(lines);
  const bool crlf = card.find("\r\n") != std::string_view::npos;
  const bool version4 = targets.Version.starts_with("4");
  const auto on = [&fields](SyncField field) { return fields[static_cast<std::size_t>(field)]; };
  std::vector<Edit> edits;

  if (on(SyncField::kLastname) || on(SyncField::kFirstname)) {
    std::vector<std::string> parts =
        targets.N ? RawComponents(lines[*targets.N].Value) : std::vector<std::string>{};
    parts.resize(std::max<std::size_t>(parts.size(), 5));
    parts[0] = Escaped(person.Lastname.View());
    parts[1] = Escaped(CardFirstname(person));
    edits.push_back({targets.N, "N", Joined(parts)});
    edits.push_back({targets.Fn, "FN", EscapeText(FullName(person))});
  }
  if (on(SyncField::kStreet) || on(SyncField::kSuburb) || on(SyncField::kPostcode)) {
    const std::int32_t postcode = person.Postcode;
    std::optional<std::string> value;
    if (!person.Street.View().empty() || !person.Suburb.View().empty() || postcode != 0) {
      std::vector<std::string> parts = targets.Address
                                           ? RawComponents(lines[*targets.Address].Value)
                                           : std::vector<std::string>{};
      parts.resize(std::max<std::size_t>(parts.size(), 7));
      parts[2] = Escaped(person.Street.View());
      parts[3] = Escaped(person.Suburb.View());
      parts[5] = postcode != 0 ? std::to_string(postcode) : std::string();
      value = Joined(parts);
    }
    edits.push_back({targets.Address, "ADR;TYPE=home", value});
  }
  const auto phone = [&](SyncField field, const std::optional<std::size_t>& line,
                         std::string_view head, std::string_view cp437) {
    if (!on(field)) return;
    std::optional<std::string> value;
    if (!cp437.empty()) value = PhoneValue(line, lines, cp437);
    edits.push_back({line, std::string(head), value});
  };
  phone(SyncField::kHomePhone, targets.HomePhone, "TEL;TYPE=home,voice", person.HomePhone.View());
  phone(SyncField::kWorkPhone, targets.WorkPhone, "TEL;TYPE=work,voice", person.WorkPhone.View());
  if (on(SyncField::kBirthDate)) {
    const std::string text =
        BirthdayText(person.GetBirthDate(), version4 ? DateForm::kBasic : DateForm::kExtended);
    edits.push_back(
        {targets.Birthday, "BDAY", text.empty() ? std::nullopt : std::optional<std::string>(text)});
  }
  if (on(SyncField::kMessage)) {
    std::optional<std::string> value;
    if (!person.Message.View().empty()) value = Escaped(person.Message.View());
    edits.push_back({targets.Note, "NOTE", value});
  }

  std::vector<std::optional<std::string>> replaced(lines.size());
  std::vector<bool> removed(lines.size(), false);
  std::string added;
  for (const Edit& edit : edits) {
    if (edit.Line) {
      if (edit.Value) {
        replaced[*edit.Line] = Folded(HeadOf(lines[*edit.Line]) + ":" + *edit.Value, crlf);
      } else {
        removed[*edit.Line] = true;
      }
    } else if (edit.Value) {
      added += Folded(edit.Head + ":" + *edit.Value, crlf);
    }
  }
  std::string out;
  out.reserve(card.size() + added.size() + 64);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (targets.End && i == *targets.End) out += added;
    if (removed[i]) continue;
    if (replaced[i]) {
      out += *replaced[i];
    } else {
      out += card.substr(lines[i].Begin, lines[i].End - lines[i].Begin);
    }
  }
  if (!targets.End) out += added;
  return out;
}

std::string NewCard(const DataItem& person, std::string_view uid) {
  std::string out;
  AppendFolded(out, "BEGIN:VCARD");
  AppendFolded(out, "VERSION:3.0");
  AppendFolded(out, "UID:" + std::string(uid));
  AppendFolded(out, "FN:" + EscapeText(FullName(person)));
  AppendFolded(
      out, "N:" + Escaped(person.Lastname.View()) + ";" + Escaped(CardFirstname(person)) + ";;;");
  const std::int32_t postcode = person.Postcode;
  if (!person.Street.View().empty() || !person.Suburb.View().empty() || postcode != 0) {
    AppendFolded(out, "ADR;TYPE=home:;;" + Escaped(person.Street.View()) + ";" +
                          Escaped(person.Suburb.View()) + ";;" +
                          (postcode != 0 ? std::to_string(postcode) : "") + ";");
  }
  if (!person.HomePhone.View().empty()) {
    AppendFolded(out, "TEL;TYPE=home,voice:" + Escaped(person.HomePhone.View()));
  }
  if (!person.WorkPhone.View().empty()) {
    AppendFolded(out, "TEL;TYPE=work,voice:" + Escaped(person.WorkPhone.View()));
  }
  const std::string birthday = BirthdayText(person.GetBirthDate(), DateForm::kExtended);
  if (!birthday.empty()) AppendFolded(out, "BDAY:" + birthday);
  if (!person.Message.View().empty()) AppendFolded(out, "NOTE:" + Escaped(person.Message.View()));
  AppendFolded(out, "END:VCARD");
  return out;
}

std::string RandomUuid(std::array<std::uint8_t, 16> bytes) {
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
  constexpr std::string_view kHexDigits = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += kHexDigits[bytes[i] >> 4];
    text += kHexDigits[bytes[i] & 0x0F];
  }
  return text;
}

}  // namespace kinfolio::exchange
