/*
 * Turns the bytes of a file into CSV fields. DecodeFile settles the charset, FindSeparator picks
 * the separator a FieldReader is made with, and the reader then walks the text with one position
 * and one line count that Next, NextQuoted and SkipLineEnd all move. The fields it gives are views
 * into that text, so the text has to outlive them; FieldValue makes an owned UTF-8 string of one.
 */
#include "exchange/csv_reader.h"

#include <array>

#include "text/text.h"

namespace kinfolio::exchange::csv {

namespace {

// Judges by the first line end alone: "a\rb" gives true, "a\r\nb" and a text without a line end
// give false.
bool LinesEndInCrAlone(std::string_view text) {
  const std::size_t end = text.find_first_of("\r\n");
  return end != std::string_view::npos && text[end] == '\r' &&
         (end + 1 == text.size() || text[end + 1] != '\n');
}

// The byte order of a UTF-16 file, from its mark (which is then removed) or, without one, from
// where the zero byte of its first letter stands; nothing for a file of single bytes or UTF-8.
std::optional<ByteOrder> Utf16Order(std::string_view& file) {
  if (file.starts_with("\xFF\xFE")) {
    file.remove_prefix(2);
    return ByteOrder::kLittleEndian;
  }
  if (file.starts_with("\xFE\xFF")) {
    file.remove_prefix(2);
    return ByteOrder::kBigEndian;
  }
  // A header row begins with a letter.
  if (file.size() >= 2 && file[0] != '\0' && file[1] == '\0') return ByteOrder::kLittleEndian;
  // Two zero bytes, or two that are not zero, fall through to no UTF-16 at all.
  if (file.size() >= 2 && file[0] == '\0' && file[1] != '\0') return ByteOrder::kBigEndian;
  return std::nullopt;
}

}  // namespace

FileText DecodeFile(std::string_view file) {
  FileText out;
  if (file.starts_with("\xEF\xBB\xBF")) {
    out.File = file.substr(3);
    return out;
  }
  if (const std::optional<ByteOrder> utf16 = Utf16Order(file)) {
    // Utf16Order has already taken the mark off `file`, so it does not end up in the text.
    out.Converted = Utf16ToUtf8(file, *utf16);
    out.IsConverted = true;
    return out;
  }
  out.File = file;
  if (!IsUtf8(file)) {
    out.Bytes = LinesEndInCrAlone(file) ? ByteCharset::kMacRoman : ByteCharset::kWindows1252;
  }
  return out;
}

std::string NotText(std::string_view file, std::string_view text) {
  if (file.starts_with("PK\x03\x04")) {
    return "it is a ZIP archive, as a spreadsheet's own .xlsx or .ods file is, not CSV: save it "
           "from the spreadsheet as CSV";
  }
  // Looked for in the decoded text, since the raw bytes of a proper UTF-16 file hold a zero for
  // each ASCII letter.
  if (text.find('\0') != std::string_view::npos) {
    return "it holds NUL bytes, which no CSV text has: it is not a text file, or UTF-16 without "
           "its byte order mark";
  }
  return "";
}

// The end of the text counts as a field end and is tested first, which keeps the reads after it in
// range.
bool FieldReader::IsFieldEnd(std::size_t at) const {
  return at >= text_.size() || text_[at] == separator_ || text_[at] == '\r' || text_[at] == '\n';
}

bool FieldReader::Next(Field& field, std::string& error) {
  field = Field{};
  if (at_ < text_.size() && text_[at_] == separator_) {  // an empty field, the most common
    ++at_;
    field.More = true;
    return true;
  }
  if (at_ < text_.size() && text_[at_] == '"') {
    if (!NextQuoted(field, error)) return false;
  } else {
    const std::size_t begin = at_;
    while (!IsFieldEnd(at_)) ++at_;
    field.Raw = text_.substr(begin, at_ - begin);
  }
  // `More` is what tells that a record goes on, not AtEnd: after the "a" of "a," the reader is at
  // the end, yet one more call is due for the empty last field.
  if (at_ < text_.size() && text_[at_] == separator_) {
    ++at_;
    field.More = true;
  } else {
    SkipLineEnd();
  }
  return true;
}

// A quoted field, from its opening quote to the end of its closing one; line ends inside are
// counted as lines.
bool FieldReader::NextQuoted(Field& field, std::string& error) {
  // Kept because `line_` moves on with each line break inside the quotes, while the error names
  // the line the field began on.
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
    // A doubled quote is passed over and left doubled in `Raw`; FieldValue makes it one.
    if (at_ + 1 < text_.size() && text_[at_ + 1] == '"') {
      at_ += 2;
      continue;
    }
    field.Raw = text_.substr(begin, at_ - begin);
    field.Quoted = true;
    ++at_;
    break;
  }
  if (!IsFieldEnd(at_)) {
    error = "line " + std::to_string(line_) + " has text after a closing quote";
    return false;
  }
  return true;
}

// CR LF is passed as one line end, so it adds one to the line count, not two.
bool FieldReader::SkipLineEnd() {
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

char FindSeparator(std::string_view text, bool& sep_line) {
  sep_line = false;
  // The text is not shortened here: `sep_line` tells the caller that the first line is no record.
  if (text.size() >= 5 && SameWord(text.substr(0, 4), "sep=") &&
      (text.size() == 5 || text[5] == '\r' || text[5] == '\n')) {
    sep_line = true;
    return text[4];
  }
  std::array<std::size_t, 3> counts{};
  constexpr std::array<char, 3> kSeparators = {',', ';', '\t'};
  bool quoted = false;
  for (const char c : text) {
    // A doubled quote flips this twice and so changes nothing. Line breaks inside quotes are
    // skipped below before they could end the count.
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\r' || c == '\n') break;
    for (std::size_t s = 0; s < kSeparators.size(); ++s) counts[s] += c == kSeparators[s];
  }
  std::size_t best = 0;
  for (std::size_t s = 1; s < kSeparators.size(); ++s) {
    // Strictly more is needed, so a tie goes to the earlier one: two commas and two semicolons
    // give a comma, as does a line with none of the three.
    if (counts[s] > counts[best]) best = s;
  }
  return kSeparators[best];
}

std::string FieldValue(const Field& field, std::optional<ByteCharset> bytes) {
  // Nothing to undo, so the field is taken as it stands. Quotes matter in a quoted field only; an
  // unquoted one keeps its own.
  if (field.Raw.find_first_of(field.Quoted ? "\"\r" : "\r") == std::string_view::npos) {
    return bytes ? ByteTextToUtf8(field.Raw, *bytes) : std::string(field.Raw);
  }
  std::string text;
  text.reserve(field.Raw.size());
  // A quoted Raw of a""b, CR LF, c becomes a"b, LF, c.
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

}  // namespace kinfolio::exchange::csv
