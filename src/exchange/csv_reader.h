#pragma once
// The reading of a CSV file below its columns: the charset it is in, its separator, and its fields
// and records as RFC 4180 has them (with a separator of choice and CRLF, LF or CR line ends).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "exchange/letters.h"

namespace kinfolio::exchange::csv {

// The text a file is in, as UTF-8, or as the bytes of a single-byte character set for a file
// that is not UTF-8: Mac OS Roman where its lines end in CR alone (classic Mac programs),
// Windows-1252 elsewhere. A UTF-16 file is made UTF-8 as a whole; any other is read in place,
// and its fields made UTF-8 one at a time (`FieldValue`).
struct FileText {
  std::string_view File;  // the file after its byte order mark, unless it is UTF-16
  std::string Converted;  // the text made UTF-8 from UTF-16
  bool IsConverted = false;
  std::optional<ByteCharset> Bytes;

  std::string_view Text() const { return IsConverted ? std::string_view(Converted) : File; }
};

// The text of a file, its charset guessed from its byte order mark or its bytes.
FileText DecodeFile(std::string_view file);

// Why a file is no CSV at all, seen from its first bytes and its text, or "".
std::string NotText(std::string_view file, std::string_view text);

// One field as it stands in the file.
struct Field {
  std::string_view Raw;  // without its quotes; a quote inside is still doubled
  bool Quoted = false;
  bool More = false;  // a separator follows: the record goes on
};

// The fields and records of a text, one field at a time.
class FieldReader {
 public:
  FieldReader(std::string_view text, char separator) : text_(text), separator_(separator) {}

  bool AtEnd() const { return at_ >= text_.size(); }
  int Line() const { return line_; }
  std::size_t Offset() const { return at_; }

  // Reads one field; false, with `error` set, when the text is not CSV.
  bool Next(Field& field, std::string& error);

  // Passes over the line ends at the reading place; true when there was one.
  bool SkipLineEnd();

 private:
  bool NextQuoted(Field& field, std::string& error);
  bool IsFieldEnd(std::size_t at) const;

  std::string_view text_;
  char separator_;
  std::size_t at_ = 0;
  int line_ = 1;
};

// The separator of a text: that of ',', ';' and tab which its first line (outside quotes) holds
// most of, a comma when it has none; or the one Excel's first line "sep=;" names, and then
// `sep_line` is true.
char FindSeparator(std::string_view text, bool& sep_line);

// The text of a field: quotes undone, line breaks inside made LF, single bytes made UTF-8.
std::string FieldValue(const Field& field, std::optional<ByteCharset> bytes);

}  // namespace kinfolio::exchange::csv
