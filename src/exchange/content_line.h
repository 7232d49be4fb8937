#pragma once
// Content lines of vCard and iCalendar: "group.NAME;PARAM=VALUE:value". Read from a stream of
// bytes (folded lines and quoted-printable soft breaks joined) and written (escaped and folded).

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kinfolio::exchange {

// ---- The parts of a content line ----

struct Parameter {
  std::string Name;     // empty for a 2.1 parameter without "=", such as HOME
  std::string Value;    // as written, without the double quotes around it
  bool Quoted = false;  // written in double quotes: TYPE="home,voice"
};

struct Property {
  std::string Group;  // "item1" of "item1.TEL", else empty
  std::string Name;   // as written, "TEL"
  std::vector<Parameter> Parameters;
  std::string Value;  // unfolded, still escaped and in its ENCODING and CHARSET
  // The physical lines as read, line ends included, when the reader keeps them; empty for a
  // property made or changed here, which is written from its parts.
  std::string Raw;
  int Line = 0;               // where it begins in the file, from 1
  bool ValueLeftOut = false;  // read without its value (a photo, a logo, a sound or a key)

  bool Is(std::string_view name) const;
  // The first parameter of that name, case ignored.
  const Parameter* Find(std::string_view name) const;
  // True when a TYPE parameter (a list of values, or one of several) or a bare 2.1 parameter
  // names `type`.
  bool HasType(std::string_view type) const;
  // Every value of the TYPE parameters and every bare 2.1 parameter, in order.
  std::vector<std::string_view> Types() const;
  // True when ENCODING (or a bare 2.1 parameter) says quoted-printable.
  bool IsQuotedPrintable() const;
};

// Splits "group.NAME;P=V;P2="a:b":value"; nothing when there is no colon, or no name of letters,
// digits, "-" and "_".
std::optional<Property> ParseProperty(std::string_view line, int number);
// The same into `out`, whose room is used again (a reader parses many lines); false, and `out`
// unspecified, for a line that is no property.
bool ParseProperty(std::string_view line, int number, Property& out);

// ---- Values ----

// Quoted-printable decoded: "=XX" is the byte XX, every other byte is itself.
std::string DecodeQuotedPrintable(std::string_view text);
// The value's bytes as UTF-8: quoted-printable decoded, then read in its CHARSET.
std::string DecodedValue(const Property& property);
// A text value without its escapes: \n and \N are line breaks; \, \; \\ the character itself;
// a backslash before anything else stays (2.1 does not escape backslashes).
std::string Unescaped(std::string_view text);
// A text property's value as text: decoded, then unescaped.
std::string TextOf(const Property& property);
// The components of a structured value (N, ADR), split at each semicolon without a backslash,
// each unescaped.
std::vector<std::string> Components(std::string_view text);
// The same components as written, escapes kept, so that those a change leaves alone keep their
// bytes when JoinWritten puts them back together.
std::vector<std::string> WrittenComponents(std::string_view text);
std::string JoinWritten(const std::vector<std::string>& written);

// A text value with backslash, comma, semicolon and line breaks escaped.
std::string EscapeText(std::string_view text);
// Components escaped and joined with semicolons.
std::string JoinComponents(const std::vector<std::string>& parts);

// Gives a property the value `escaped` (already escaped, UTF-8): what it was read with is
// dropped (its raw lines, ENCODING, CHARSET and a bare QUOTED-PRINTABLE), the rest kept.
void SetValue(Property& property, std::string escaped);

// ---- Writing ----

// Appends `line` and CRLF, folded so that no line holds more than 75 octets: each further line
// starts with one blank. A UTF-8 character is never split.
void AppendFolded(std::string& out, std::string_view line);

// Appends the property: its raw lines when it has them (byte for byte as read), else
// "group.NAME;PARAM=VALUE:value" folded, with CRLF; a parameter value in double quotes when it
// was read so or holds a colon or a semicolon.
void AppendProperty(std::string& out, const Property& property);

// ---- Reading a stream ----

// A logical line: physical lines joined where they were folded or soft-broken.
struct LexedLine {
  std::string Text;           // without line ends, fold blanks and soft breaks
  std::string Raw;            // every byte it took from the file, when kept
  int Line = 0;               // its first physical line, from 1
  std::size_t Bytes = 0;      // bytes of the file it took, those left out included
  bool ValueLeftOut = false;  // Text ends at the colon: the value was passed over
  bool TooLong = false;       // longer than the limit: Text holds no more than its name part
};

struct LexerOptions {
  bool KeepRaw = false;
  // PHOTO, LOGO, SOUND and KEY values are passed over as they are read.
  bool LeaveOutLargeValues = true;
  // A logical line longer than this keeps no more than its name part and is marked TooLong.
  std::size_t MaxLine = std::size_t{16} << 20;
};

// Cuts bytes, given in pieces of any size, into logical lines. Each byte is looked at a bounded
// number of times, and only the line being read is held.
class ContentLineLexer {
 public:
  using Sink = std::function<void(LexedLine&&)>;

  ContentLineLexer(LexerOptions options, Sink sink);
  ContentLineLexer(const ContentLineLexer&) = delete;
  ContentLineLexer& operator=(const ContentLineLexer&) = delete;
  void Feed(std::string_view bytes);
  // The end of the input: the last line is handed on.
  void Finish();

 private:
  void StartLine();
  void Emit();
  void AppendContent(std::string_view piece);
  void KeepText(std::string_view piece);
  void EndOfHead();
  void EndPhysicalLine();

  LexerOptions options_;
  Sink sink_;
  LexedLine line_;
  bool pending_ = false;  // line_ holds a line that the next byte may continue
  bool at_line_start_ = true;
  bool soft_break_ = false;  // the last physical line ended in a quoted-printable soft break
  bool cr_pending_ = false;  // a CR was read; it is content unless LF follows
  int next_line_ = 1;
  // The colon that ends the name part, once found, and whether a double quote is open before it.
  bool quoted_ = false;
  std::size_t colon_ = std::string::npos;
  bool quoted_printable_ = false;
  char last_ = 0;  // the last content byte of the physical line, 0 when there is none
};

}  // namespace kinfolio::exchange
