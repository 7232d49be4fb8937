// The writer of Kinfolio's own CSV files: one column for each field of the book, named as the
// field is.

#include <string>
#include <string_view>

#include "exchange/csv.h"
#include "store/person_fields.h"

namespace kinfolio::exchange {

namespace {

// A field as RFC 4180 writes it: quoted, its quotes doubled, where it holds a separator, a quote
// or a line break.
void AppendField(std::string& out, std::string_view field) {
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
}

}  // namespace

std::string WriteCsv(const std::vector<DataItem>& items) {
  std::string out;
  out.reserve(100 + items.size() * 200);
  for (const PersonFieldInfo& field : kPersonFieldTable) {
    if (field.Field != kPersonFieldTable.front().Field) out += ',';
    out += field.Name;
  }
  out += "\r\n";
  for (const DataItem& item : items) {
    const Contact contact = ContactOf(item);
    for (const PersonFieldInfo& field : kPersonFieldTable) {
      if (field.Field != kPersonFieldTable.front().Field) out += ',';
      AppendField(out, contact[field.Field]);
    }
    out += "\r\n";
  }
  return out;
}

}  // namespace kinfolio::exchange
