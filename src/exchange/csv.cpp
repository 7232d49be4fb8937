#include "exchange/csv.h"

#include <array>
#include <cstddef>
#include <optional>

#include "text/text.h"

namespace kinfolio::exchange {

namespace {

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

bool SameName(std::string_view a, std::string_view b) {
  while (!a.empty() && (a.front() == ' ' || a.front() == '\t')) a.remove_prefix(1);
  while (!a.empty() && (a.back() == ' ' || a.back() == '\t')) a.remove_suffix(1);
  return SameWord(a, b);
}

struct Record {
  std::vector<std::string> Fields;
  int Line = 0;  // where the record begins
};

// Reads the records of RFC 4180, with CRLF or LF line ends. Puts the fault in `error` and
// returns nothing when the text is not CSV.
std::optional<std::vector<Record>> SplitRecords(std::string_view text, std::string& error) {
  std::vector<Record> records;
  int line = 1;
  std::size_t i = 0;
  while (i < text.size()) {
    Record record;
    record.Line = line;
    while (true) {
      std::string field;
      if (i < text.size() && text[i] == '"') {
        const int quote_line = line;
        ++i;
        while (true) {
          if (i >= text.size()) {
            error = "the quoted field of line " + std::to_string(quote_line) + " never ends";
            return std::nullopt;
          }
          if (text[i] == '"') {
            if (i + 1 < text.size() && text[i + 1] == '"') {
              field += '"';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          if (text[i] == '\n') ++line;
          field += text[i++];
        }
        if (i < text.size() && text[i] != ',' && text[i] != '\n' &&
            !(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') &&
            !(text[i] == '\r' && i + 1 == text.size())) {
          error = "line " + std::to_string(line) + " has text after a closing quote";
          return std::nullopt;
        }
      } else {
        while (i < text.size() && text[i] != ',' && text[i] != '\n' &&
               !(text[i] == '\r' && (i + 1 == text.size() || text[i + 1] == '\n'))) {
          field += text[i++];
        }
      }
      record.Fields.push_back(std::move(field));
      if (i < text.size() && text[i] == ',') {
        ++i;
        continue;
      }
      if (i < text.size() && text[i] == '\r') ++i;
      if (i < text.size() && text[i] == '\n') ++i;
      ++line;
      break;
    }
    records.push_back(std::move(record));
  }
  return records;
}

}  // namespace

std::string WriteCsv(const std::vector<DataItem>& items) {
  std::string out;
  out.reserve(100 + items.size() * 200);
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
      AppendField(out, contact[field.Field]);
    }
    out += "\r\n";
  }
  return out;
}

ReadResult ReadCsv(std::string_view file) {
  ReadResult result;
  if (file.starts_with("\xEF\xBB\xBF")) file.remove_prefix(3);
  std::optional<std::vector<Record>> records = SplitRecords(file, result.Error);
  if (!records) return result;
  if (records->empty()) {
    result.Error = "there is no header row in it";
    return result;
  }
  const Record& header = records->front();
  // For each column of the file, the field it fills, or nothing.
  std::vector<std::optional<PersonField>> targets(header.Fields.size());
  bool has_name = false;
  for (std::size_t column = 0; column < header.Fields.size(); ++column) {
    for (const PersonFieldInfo& known : kPersonFieldTable) {
      if (!SameName(header.Fields[column], known.Name)) continue;
      bool taken = false;
      for (const auto target : targets) taken = taken || target == known.Field;
      if (!taken) targets[column] = known.Field;
      has_name = has_name || known.Required;
    }
  }
  if (!has_name) {
    result.Error = "its header row names neither \"Last name\" nor \"First name\"";
    return result;
  }
  for (std::size_t r = 1; r < records->size(); ++r) {
    const Record& record = (*records)[r];
    if (record.Fields.size() == 1 && record.Fields[0].empty()) continue;  // an empty line
    if (record.Fields.size() != header.Fields.size()) {
      result.Error = "line " + std::to_string(record.Line) + " has " +
                     std::to_string(record.Fields.size()) + " fields, the header row " +
                     std::to_string(header.Fields.size());
      result.Contacts.clear();
      return result;
    }
    Contact contact;
    for (std::size_t column = 0; column < targets.size(); ++column) {
      if (targets[column]) contact[*targets[column]] = record.Fields[column];
    }
    result.Contacts.push_back(std::move(contact));
  }
  return result;
}

}  // namespace kinfolio::exchange
