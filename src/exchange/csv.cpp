// The reading of a CSV file from its bytes to its people: the parts are the reader of fields
// (csv_reader), the table of the columns (csv_columns) and the mapping of rows to people
// (csv_mapping); the writer is csv_writer.

#include "exchange/csv.h"

#include <utility>

#include "exchange/csv_mapping.h"
#include "exchange/csv_reader.h"

namespace kinfolio::exchange {

Done ReadCsv(std::string_view file, const ContactSink& each, std::vector<std::string>& notes) {
  const csv::FileText decoded = csv::DecodeFile(file);
  const std::string_view text = decoded.Text();
  const std::optional<ByteCharset> bytes = decoded.Bytes;
  if (std::string why = csv::NotText(file, text); !why.empty()) return Failure<>{std::move(why)};
  bool sep_line = false;
  const char separator = csv::FindSeparator(text, sep_line);
  csv::FieldReader reader(text, separator);
  std::string error;
  if (csv::Field field; sep_line) reader.Next(field, error);  // Excel's "sep=" line
  while (reader.SkipLineEnd()) {
  }
  if (reader.AtEnd()) return {};  // an empty file holds no people, as a header row alone
  std::optional<csv::Layout> layout = csv::ReadHeader(reader, bytes, error);
  if (!layout) return Failure<>{error};

  csv::RowValues row(*layout);
  csv::RowRead read;
  while (!reader.AtEnd()) {
    if (reader.SkipLineEnd()) continue;  // an empty line
    const int line = reader.Line();
    row.Clear();
    if (!csv::ReadRow(reader, bytes, *layout, row, read, error)) return Failure<>{error};
    if (!read.AnyValue) continue;  // a row of empty fields
    if (read.Fields != layout->Columns) {
      return Failure<>{"line " + std::to_string(line) + " has " + std::to_string(read.Fields) +
                       " fields, the header row " + std::to_string(layout->Columns)};
    }
    if (each) {
      std::vector<std::string> left_out;
      Contact contact = csv::MakeContact(row, left_out);
      each(std::move(contact), std::move(left_out));
    }
  }
  if (std::string line = csv::IgnoredColumnsLine(text, separator, *layout, bytes); !line.empty()) {
    notes.push_back(std::move(line));
  }
  return {};
}

ReadResult ReadCsv(std::string_view file) {
  ReadResult result;
  const Done read = ReadCsv(
      file,
      [&result](Contact&& contact, std::vector<std::string>&& /*left_out*/) {
        result.Contacts.push_back(std::move(contact));
      },
      result.Notes);
  if (!read) result.Error = read.Why();
  if (!result.Ok()) {
    result.Contacts.clear();
    result.Notes.clear();
  }
  return result;
}

}  // namespace kinfolio::exchange
