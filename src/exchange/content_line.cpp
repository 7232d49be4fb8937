/*
 * Turns a stream of bytes into logical content lines, splits a line into a Property, and decodes,
 * changes and writes values. ContentLineLexer joins physical lines as pieces arrive and hands the
 * result to its sink; ParseProperty cuts a line at the first colon outside quotes and leaves the
 * value encoded and escaped. A value is read in a fixed order: quoted-printable, charset,
 * splitting into components, escapes. AppendProperty prefers the raw lines, so a changed value is
 * written only once Raw is empty, which SetValue sees to.
 */
#include "exchange/content_line.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

#include "exchange/letters.h"
#include "text/text.h"

namespace kinfolio::exchange {

namespace {

constexpr std::size_t kMaxOctets = 75;

bool IsContinuation(char c) {
  // UTF-8 bytes after the first of a character have the form 10xxxxxx: in C3 A9 the A9 masks to
  // 80, the leading C3 to C0.
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

bool IsNameLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

// The properties whose values are pictures, sounds or keys: nothing the book keeps, and often
// most of a file's bytes.
constexpr std::array<std::string_view, 4> kLargeValues = {"photo", "logo", "sound", "key"};

// The name of a property from its name part "group.NAME;PARAM...", group removed.
std::string_view NameOf(std::string_view head) {
  // The parameters go first, so that a dot inside one of them is not taken for the end of the
  // group.
  head = head.substr(0, head.find(';'));
  if (const std::size_t dot = head.rfind('.'); dot != std::string_view::npos) {
    head.remove_prefix(dot + 1);
  }
  return head;
}

// True when `text` holds `word` (lower case), the case of A..Z ignored.
bool ContainsWord(std::string_view text, std::string_view word) {
  for (std::size_t at = 0; at + word.size() <= text.size(); ++at) {
    if (SameWord(text.substr(at, word.size()), word)) return true;
  }
  return false;
}

bool NeedsQuotes(std::string_view value) {
  // These two characters would end the name part or the parameter when ParseProperty reads the
  // line again; a comma does not split there and needs no quotes.
  return value.find_first_of(":;") != std::string_view::npos;
}

}  // namespace

// ---- The parts of a content line ----

bool Property::Is(std::string_view name) const {
  return SameWord(Name, name);
}

const Parameter* Property::Find(std::string_view name) const {
  for (const Parameter& p : Parameters) {
    if (SameWord(p.Name, name)) return &p;
  }
  return nullptr;
}

std::vector<std::string_view> Property::Types() const {
  // The views point into this property's parameters and hold only while those are neither changed
  // nor destroyed.
  std::vector<std::string_view> types;
  for (const Parameter& p : Parameters) {
    if (p.Name.empty()) {
      types.push_back(p.Value);
      continue;
    }
    if (!SameWord(p.Name, "type")) continue;
    const std::vector<std::string_view> values = SplitText(p.Value, ',');
    types.insert(types.end(), values.begin(), values.end());
  }
  return types;
}

bool Property::HasType(std::string_view type) const {
  for (const Parameter& p : Parameters) {
    if (p.Name.empty() && SameWord(p.Value, type)) return true;
    if (!SameWord(p.Name, "type")) continue;
    std::string_view values = p.Value;
    // Walks the list in place instead of calling Types, which would build a vector for each
    // question. With "home,voice" the first round compares "home", the second "voice", and the
    // missing comma ends it.
    while (true) {
      const std::size_t comma = values.find(',');
      if (SameWord(values.substr(0, comma), type)) return true;
      if (comma == std::string_view::npos) break;
      values.remove_prefix(comma + 1);
    }
  }
  return false;
}

bool Property::IsQuotedPrintable() const {
  const Parameter* encoding = Find("encoding");
  return (encoding && SameWord(encoding->Value, "quoted-printable")) || HasType("quoted-printable");
}

bool ParseProperty(std::string_view line, int number, Property& property) {
  std::size_t colon = std::string_view::npos;
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    // A colon inside quotes belongs to a parameter: in ADR;LABEL="a:b":x the value is "x".
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == ':' && !quoted) {
      colon = i;
      break;
    }
  }
  if (colon == std::string_view::npos) return false;
  const std::string_view head = line.substr(0, colon);
  // The pieces between semicolons outside quotes: the name, then the parameters.
  property.Group.clear();
  property.Name.clear();
  property.Parameters.clear();
  property.Raw.clear();
  property.ValueLeftOut = false;
  quoted = false;
  std::size_t start = 0;
  // The index runs one past the end so that the last piece, which no semicolon follows, is handled
  // by the same code.
  for (std::size_t i = 0; i <= head.size(); ++i) {
    if (i < head.size() && head[i] == '"') quoted = !quoted;
    if (i < head.size() && (head[i] != ';' || quoted)) continue;
    const std::string_view piece = head.substr(start, i - start);
    start = i + 1;
    // An empty Name marks the first piece. It can serve as the flag because a first piece without
    // a valid name returns false below, so Name is filled for all later pieces.
    if (property.Name.empty()) {
      std::string_view name = piece;
      if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos) {
        property.Group = name.substr(0, dot);
        name.remove_prefix(dot + 1);
      }
      if (name.empty() || !std::all_of(name.begin(), name.end(), IsNameLetter)) {
        return false;
      }
      property.Name = name;
      continue;
    }
    const std::size_t equals = piece.find('=');
    Parameter parameter;
    if (equals == std::string_view::npos) {
      parameter.Value = piece;
    } else {
      parameter.Name = piece.substr(0, equals);
      std::string_view value = piece.substr(equals + 1);
      // The quotes are taken off but remembered in Quoted, so that AppendProperty can put them
      // back.
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
        parameter.Quoted = true;
      }
      parameter.Value = value;
    }
    property.Parameters.push_back(std::move(parameter));
  }
  property.Line = number;
  property.Value = line.substr(colon + 1);
  return true;
}

std::optional<Property> ParseProperty(std::string_view line, int number) {
  Property property;
  if (!ParseProperty(line, number, property)) return std::nullopt;
  return property;
}

// ---- Values ----

std::string DecodeQuotedPrintable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie inside the text. "=C3" gives 12 * 16 + 3 = 195, one byte; in "=4Z" the
    // low digit fails, so "=" is copied as it is and reading goes on at "4".
    const int high = text[i] == '=' && i + 2 < text.size() ? HexDigitValue(text[i + 1]) : -1;
    const int low = high >= 0 ? HexDigitValue(text[i + 2]) : -1;
    if (low >= 0) {
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string DecodedValue(const Property& property) {
  // Quoted-printable comes before the charset because it yields bytes of that charset: "=E9" with
  // ISO-8859-1 becomes the byte E9, and only then the two UTF-8 bytes of é.
  std::string bytes =
      property.IsQuotedPrintable() ? DecodeQuotedPrintable(property.Value) : property.Value;
  const Parameter* charset = property.Find("charset");
  if (!charset) return bytes;
  const std::string name = LowerAscii(charset->Value);
  if (name == "iso-8859-1" || name == "latin1" || name == "iso8859-1") {
    return ByteTextToUtf8(bytes, ByteCharset::kLatin1);
  }
  if (name == "iso-8859-15" || name == "latin9") return ByteTextToUtf8(bytes, ByteCharset::kLatin9);
  if (name == "windows-1252" || name == "cp1252") {
    return ByteTextToUtf8(bytes, ByteCharset::kWindows1252);
  }
  return bytes;  // UTF-8, US-ASCII and the rest: read as UTF-8
}

std::string TextOf(const Property& property) {
  return Unescaped(DecodedValue(property));
}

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
      // Taking both characters at once keeps an escaped backslash from starting another escape:
      // "\\n" written with two backslashes gives a backslash and the letter n, not a line break.
      ++i;
    } else if (next == ',' || next == ';' || next == '\\') {
      out += next;
      ++i;
    } else {
      // Only the backslash is copied here; the character after it is handled in the next round.
      out += '\\';
    }
  }
  return out;
}

std::vector<std::string> WrittenComponents(std::string_view text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    // The character after a backslash is stepped over, so "Doe\;Roe;Ann" is cut once, into
    // "Doe\;Roe" and "Ann".
    if (i < text.size() && text[i] == '\\') {
      ++i;
      continue;
    }
    if (i >= text.size() || text[i] == ';') {
      parts.emplace_back(text.substr(start, std::min(i, text.size()) - start));
      start = i + 1;
    }
  }
  return parts;
}

std::vector<std::string> Components(std::string_view text) {
  // Splitting has to come before unescaping, which would make an escaped semicolon look like a
  // separator.
  std::vector<std::string> parts = WrittenComponents(text);
  for (std::string& part : parts) part = Unescaped(part);
  return parts;
}

std::string JoinWritten(const std::vector<std::string>& written) {
  std::string out;
  // The index, not an empty result, decides on the semicolon: an empty first component must keep
  // its place, as in ";Ann", or the later ones would move up.
  for (std::size_t i = 0; i < written.size(); ++i) {
    if (i > 0) out += ';';
    out += written[i];
  }
  return out;
}

std::string EscapeText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '\\':
      case ',':
      case ';':
        out += '\\';
        out += c;
        break;
      case '\n':
        out += "\\n";
        break;
      // Dropping CR makes a CRLF in the text a single "\n" escape.
      case '\r':
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string JoinComponents(const std::vector<std::string>& parts) {
  std::vector<std::string> written;
  written.reserve(parts.size());
  for (const std::string& part : parts) written.push_back(EscapeText(part));
  return JoinWritten(written);
}

void SetValue(Property& property, std::string escaped) {
  // The new value is plain UTF-8; an ENCODING or CHARSET left behind would make DecodedValue
  // decode it again.
  std::erase_if(property.Parameters, [](const Parameter& p) {
    return SameWord(p.Name, "encoding") || SameWord(p.Name, "charset") ||
           (p.Name.empty() && SameWord(p.Value, "quoted-printable"));
  });
  property.Value = std::move(escaped);
  // AppendProperty would otherwise write the old raw lines and the new value would be lost.
  property.Raw.clear();
  property.ValueLeftOut = false;
}

// ---- Writing ----

void AppendFolded(std::string& out, std::string_view line) {
  std::size_t room = kMaxOctets;
  while (line.size() > room) {
    std::size_t cut = room;
    while (cut > 0 && IsContinuation(line[cut])) --cut;
    out += line.substr(0, cut);
    out += "\r\n ";
    line.remove_prefix(cut);
    // The blank that starts a further line counts toward its 75 octets. An ASCII line of 200
    // octets is cut into 75, 74 and 51.
    room = kMaxOctets - 1;
  }
  out += line;
  out += "\r\n";
}

void AppendProperty(std::string& out, const Property& property) {
  if (!property.Raw.empty()) {
    out += property.Raw;
    return;
  }
  std::string line;
  line.reserve(property.Name.size() + property.Value.size() + 32);
  if (!property.Group.empty()) line += property.Group + ".";
  line += property.Name;
  for (const Parameter& p : property.Parameters) {
    line += ';';
    if (!p.Name.empty()) line += p.Name + "=";
    line += p.Quoted || NeedsQuotes(p.Value) ? "\"" + p.Value + "\"" : p.Value;
  }
  line += ':';
  line += property.Value;
  AppendFolded(out, line);
}

// ---- Reading a stream ----

ContentLineLexer::ContentLineLexer(LexerOptions options, Sink sink)
    : options_(options), sink_(std::move(sink)) {}

void ContentLineLexer::StartLine() {
  // Clears what belongs to one logical line. The physical line counter next_line_ is left alone,
  // as it runs through the whole input.
  line_ = LexedLine{};
  line_.Line = next_line_;
  quoted_ = false;
  colon_ = std::string::npos;
  quoted_printable_ = false;
  soft_break_ = false;
}

void ContentLineLexer::Emit() {
  pending_ = false;
  // The line is moved out, so the sink may keep its strings without a copy; line_ is then put back
  // into a known state.
  sink_(std::move(line_));
  line_ = LexedLine{};
}

// Content bytes of the line (fold blanks and line ends are not): kept until the line is too long,
// or up to the colon when its value is one that is left out.
void ContentLineLexer::KeepText(std::string_view piece) {
  if (piece.empty()) return;
  // Noted even for text that is thrown away, because EndPhysicalLine needs it to see a soft break
  // in a value that is too long or left out; otherwise the rest of that value would be taken for
  // new lines.
  last_ = piece.back();
  if (line_.TooLong || line_.ValueLeftOut) return;
  if (colon_ == std::string::npos) {
    // Looks for the colon in the new bytes only.
    for (std::size_t i = 0; i < piece.size(); ++i) {
      if (piece[i] == '"') quoted_ = !quoted_;
      if (piece[i] == ':' && !quoted_) {
        line_.Text.append(piece.substr(0, i + 1));
        // The position is counted in Text and not in the piece, since the name part may have come
        // in several pieces or folded lines.
        colon_ = line_.Text.size() - 1;
        EndOfHead();
        piece.remove_prefix(i + 1);
        break;
      }
    }
    if (line_.ValueLeftOut) return;
  }
  line_.Text.append(piece);
  // The limit is checked after each piece, so Text can pass it by at most the piece just added.
  // What was kept of the value is then given up, and with no colon found yet, the name part as
  // well.
  if (line_.Text.size() > options_.MaxLine) {
    line_.TooLong = true;
    line_.Text.resize(colon_ == std::string::npos ? 0 : colon_ + 1);
    line_.Text.shrink_to_fit();
  }
}

// The name part is whole: whether its value is left out, and whether it is quoted-printable.
void ContentLineLexer::EndOfHead() {
  const std::string_view head = std::string_view(line_.Text).substr(0, colon_);
  const std::string_view name = NameOf(head);
  // The lengths are those of the names in kLargeValues, from "key" to "photo", and spare most
  // other properties the comparison; a name of another length added there needs this range
  // widened.
  if (options_.LeaveOutLargeValues && name.size() >= 3 && name.size() <= 5) {
    line_.ValueLeftOut =
        std::any_of(kLargeValues.begin(), kLargeValues.end(),
                    [name](std::string_view large) { return SameWord(name, large); });
  }
  // Only a parameter can say so; most lines have none.
  quoted_printable_ =
      head.find(';') != std::string_view::npos && ContainsWord(head, "quoted-printable");
}

// Bytes of a physical line before its LF: a CR before the LF is no content.
void ContentLineLexer::AppendContent(std::string_view piece) {
  if (piece.empty()) return;
  line_.Bytes += piece.size();
  if (options_.KeepRaw && !line_.TooLong) line_.Raw.append(piece);
  // More content follows the CR held back earlier, so it was no line end and goes into the text
  // now, ahead of the new bytes.
  if (cr_pending_) {
    cr_pending_ = false;
    KeepText("\r");
  }
  // Whether this CR is part of a line end is known only with the next byte, which may come in the
  // next Feed. One CR is held back at a time: "a\r\r\n" keeps the first as content.
  if (piece.back() == '\r') {
    cr_pending_ = true;
    piece.remove_suffix(1);
  }
  KeepText(piece);
}

void ContentLineLexer::EndPhysicalLine() {
  cr_pending_ = false;
  ++line_.Bytes;
  if (options_.KeepRaw && !line_.TooLong) line_.Raw += '\n';
  ++next_line_;
  pending_ = true;
  at_line_start_ = true;
  // Before the colon a "=" belongs to a parameter, so only a quoted-printable value can be
  // soft-broken.
  soft_break_ = colon_ != std::string::npos && quoted_printable_ && last_ == '=';
  // Without this, an empty physical line after a soft break would still see the old "=" and join
  // the line after it too.
  last_ = 0;
}

// A line is handed on only when the first byte of the next one shows that it does not continue, or
// at Finish. "NOTE:ab", CRLF, " cd", CRLF therefore gives nothing until then, and "NOTE:abcd"
// afterwards. A blank line is handed on with empty Text.
void ContentLineLexer::Feed(std::string_view bytes) {
  while (!bytes.empty()) {
    if (at_line_start_) {
      at_line_start_ = false;
      const char first = bytes.front();
      // Tested before the fold, because after a soft break a leading blank is part of the value
      // and must stay.
      if (pending_ && soft_break_) {
        // The value goes on as it is, without the "=" that broke it.
        soft_break_ = false;
        if (!line_.ValueLeftOut && !line_.TooLong && line_.Text.ends_with('=')) {
          line_.Text.pop_back();
        }
      } else if (pending_ && (first == ' ' || first == '\t')) {
        ++line_.Bytes;
        if (options_.KeepRaw) line_.Raw += first;
        bytes.remove_prefix(1);
        // The piece may have ended with this blank, so the loop condition is checked again;
        // at_line_start_ is already false, and a second blank counts as content.
        continue;
      } else {
        if (pending_) Emit();
        StartLine();
      }
      pending_ = true;
    }
    const std::size_t end = bytes.find('\n');
    AppendContent(bytes.substr(0, end));
    if (end == std::string_view::npos) return;
    EndPhysicalLine();
    bytes.remove_prefix(end + 1);
  }
}

void ContentLineLexer::Finish() {
  cr_pending_ = false;  // a CR at the very end is a line end
  // Covers a last line without a line end as well as a finished one still waiting for a
  // continuation. A second call hands on nothing.
  if (pending_) Emit();
  at_line_start_ = true;
}

}  // namespace kinfolio::exchange
