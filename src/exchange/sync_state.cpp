/*
 * Turns a SyncState into tab-separated text and back, and hashes bytes for the digest column.
 * WriteSyncState and ReadSyncState mirror each other through AppendField and ReadField, and
 * through AppendEncoded and Decoded, so a change on one side needs its match on the other. The
 * columns carry no names: both sides walk kPersonFields in the same order, and position alone
 * tells what a column holds. Reading is all or nothing, since one bad line or column makes the
 * whole text no state.
 */
#include "exchange/sync_state.h"

#include <array>
#include <charconv>
#include <cstdint>

#include "exchange/person_uid.h"
#include "text/text.h"

namespace kinfolio::exchange {

namespace {

// Compared in full on reading, so changing this text makes every file already written read as no
// state.
constexpr std::string_view kFirstLine = "kinfolio sync state 1";
constexpr std::string_view kHex = "0123456789abcdef";
// slot, file, UID, stamp, digest, then the fields of the book person and of the card.
constexpr std::size_t kColumns = 5 + 2 * kPersonFieldCount;

// The blank (0x20) is escaped as well. "%" has to be, or Decoded would take a literal one for the
// start of an escape.
bool NeedsEscape(char c) {
  const auto byte = static_cast<std::uint8_t>(c);
  return byte < 0x21 || byte >= 0x7F || c == '%';
}

// Bytes outside printable ASCII, and "%", as %XX: a field never holds a tab or a line end.
void AppendEncoded(std::string& out, std::string_view bytes) {
  // Start of the run not yet copied. For "a b" the blank at 1 copies "a", adds "%20" and sets this
  // to 2; the tail "b" follows after the loop, giving "a%20b".
  std::size_t plain = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (!NeedsEscape(bytes[i])) continue;
    out.append(bytes.substr(plain, i - plain));
    const auto byte = static_cast<std::uint8_t>(bytes[i]);
    const std::array<char, 3> escape{'%', kHex[byte >> 4], kHex[byte & 0x0F]};
    out.append(escape.data(), escape.size());
    plain = i + 1;
  }
  out.append(bytes.substr(plain));
}

// Takes lower-case digits only, as kHex writes them: "%2f" decodes, "%2F" makes Decoded refuse the
// text.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::optional<std::string> Decoded(std::string_view text) {
  if (text.find('%') == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // A text that ends inside an escape, such as "ab%4", gives -1 for the missing digit and is
    // refused instead of being read past its end.
    const int high = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
    const int low = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

std::optional<long> Number(std::string_view text) {
  long value = 0;
  // from_chars takes no leading blank or plus sign and reports an empty or overflowing number as
  // an error. It stops quietly at the first other character, so the end is compared too: "12a" is
  // refused.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

void AppendField(std::string& out, const DataItem& item, PersonField field) {
  switch (field) {
    case PersonField::kPostcode:
      out += std::to_string(static_cast<std::int32_t>(item.Postcode));
      return;
    case PersonField::kBirthDate:
      // Written without padding, day first: 5 March with no year is "5.3.0".
      out += std::to_string(item.DayOfBirth);
      out += '.';
      out += std::to_string(item.MonthOfBirth);
      out += '.';
      out += std::to_string(static_cast<std::uint16_t>(item.YearOfBirth));
      return;
    case PersonField::kLastname:
      return AppendEncoded(out, item.Lastname.View());
    case PersonField::kFirstname:
      return AppendEncoded(out, item.Firstname.View());
    case PersonField::kStreet:
      return AppendEncoded(out, item.Street.View());
    case PersonField::kSuburb:
      return AppendEncoded(out, item.Suburb.View());
    case PersonField::kHomePhone:
      return AppendEncoded(out, item.HomePhone.View());
    case PersonField::kWorkPhone:
      return AppendEncoded(out, item.WorkPhone.View());
    case PersonField::kMessage:
      return AppendEncoded(out, item.Message.View());
  }
}

// Reads what AppendField wrote for the same field. On false the item is left as it was, because a
// value is stored only after the whole column has passed its checks.
bool ReadField(DataItem& item, PersonField field, std::string_view column) {
  if (field == PersonField::kPostcode) {
    const std::optional<long> value = Number(column);
    if (!value || *value < 0 || *value > 999999) return false;
    item.Postcode = static_cast<std::int32_t>(*value);
    return true;
  }
  if (field == PersonField::kBirthDate) {
    const std::size_t first = column.find('.');
    const std::size_t second = column.find('.', first == std::string_view::npos ? 0 : first + 1);
    if (first == std::string_view::npos || second == std::string_view::npos) return false;
    const std::optional<long> day = Number(column.substr(0, first));
    const std::optional<long> month = Number(column.substr(first + 1, second - first - 1));
    const std::optional<long> year = Number(column.substr(second + 1));
    // Zero is allowed in each part, since a date may be known in part or not at all. The parts are
    // checked one by one, not as a calendar date: "31.2.0" passes. The ranges also make the
    // narrowing casts below lossless.
    if (!day || !month || !year || *day < 0 || *day > 31 || *month < 0 || *month > 12 ||
        *year < 0 || *year > 9999) {
      return false;
    }
    item.DayOfBirth = static_cast<std::uint8_t>(*day);
    item.MonthOfBirth = static_cast<std::uint8_t>(*month);
    item.YearOfBirth = static_cast<std::uint16_t>(*year);
    return true;
  }
  const std::optional<std::string> text = Decoded(column);
  if (!text) return false;
  // A scratch item that receives the one decoded text, so that CopyValue can carry just this field
  // over to the caller's item.
  DataItem source;
  switch (field) {
    case PersonField::kLastname:
      source.Lastname = *text;
      break;
    case PersonField::kFirstname:
      source.Firstname = *text;
      break;
    case PersonField::kStreet:
      source.Street = *text;
      break;
    case PersonField::kSuburb:
      source.Suburb = *text;
      break;
    case PersonField::kHomePhone:
      source.HomePhone = *text;
      break;
    case PersonField::kWorkPhone:
      source.WorkPhone = *text;
      break;
    case PersonField::kMessage:
      source.Message = *text;
      break;
    case PersonField::kPostcode:
    case PersonField::kBirthDate:
      break;
  }
  CopyValue(item, source, field);
  return true;
}

}  // namespace

// Two states are equal when they would be written as the same bytes, so the order of the entries
// counts.
bool operator==(const SyncState& a, const SyncState& b) {
  return WriteSyncState(a) == WriteSyncState(b);
}

std::string WriteSyncState(const SyncState& state) {
  std::string out(kFirstLine);
  out += "\nbook\t";
  AppendEncoded(out, state.Book);
  out += '\n';
  // Only an estimate of the size of a line, to spare reallocations; longer lines still fit.
  out.reserve(out.size() + state.Entries.size() * 400);
  for (const SyncStateEntry& entry : state.Entries) {
    out += std::to_string(entry.Slot);
    for (const std::string* column : {&entry.File, &entry.Uid, &entry.Stamp, &entry.Digest}) {
      out += '\t';
      AppendEncoded(out, *column);
    }
    for (const DataItem* item : {&entry.Base.Book, &entry.Base.Card}) {
      for (const PersonField field : kPersonFields) {
        out += '\t';
        AppendField(out, *item, field);
      }
    }
    out += '\n';
  }
  return out;
}

std::optional<SyncState> ReadSyncState(std::string_view text) {
  const std::size_t first_end = text.find('\n');
  if (first_end == std::string_view::npos || text.substr(0, first_end) != kFirstLine) {
    return std::nullopt;
  }
  text.remove_prefix(first_end + 1);
  SyncState state;
  const std::size_t book_end = text.find('\n');
  // Once the text is known to start with "book" and a tab, the line end lies at 5 or later, so the
  // length book_end - 5 cannot wrap around. An empty book name gives length 0.
  if (book_end == std::string_view::npos || !text.starts_with("book\t")) return std::nullopt;
  std::optional<std::string> book = Decoded(text.substr(5, book_end - 5));
  if (!book) return std::nullopt;
  state.Book = std::move(*book);
  text.remove_prefix(book_end + 1);
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return std::nullopt;  // a cut line: not a whole state
    // Splitting comes before decoding: a tab inside a field is still "%09" here, so every raw tab
    // is a separator. An empty field keeps its column, as two tabs in a row.
    const std::vector<std::string_view> columns = SplitText(text.substr(0, end), '\t');
    text.remove_prefix(end + 1);
    if (columns.size() != kColumns) return std::nullopt;
    SyncStateEntry entry;
    const std::optional<long> slot = Number(columns[0]);
    // Slots count from 1. The range is checked before the cast to SlotNo, which might not hold
    // every long.
    if (!slot || *slot < 1 || *slot > kMaxItems) return std::nullopt;
    entry.Slot = static_cast<SlotNo>(*slot);
    std::string* const texts[] = {&entry.File, &entry.Uid, &entry.Stamp, &entry.Digest};
    for (std::size_t i = 0; i < 4; ++i) {
      std::optional<std::string> value = Decoded(columns[1 + i]);
      if (!value) return std::nullopt;
      *texts[i] = std::move(*value);
    }
    // Runs on through both items, first the book person's fields and then the card's. The check
    // against kColumns above keeps it within the line.
    std::size_t column = 5;
    for (DataItem* item : {&entry.Base.Book, &entry.Base.Card}) {
      for (const PersonField field : kPersonFields) {
        if (!ReadField(*item, field, columns[column++])) return std::nullopt;
      }
    }
    state.Entries.push_back(std::move(entry));
  }
  return state;
}

// Each byte gives two digits, the high half first, so 0x0A becomes "0a" and the 20 bytes of a
// SHA-1 make 40 characters.
std::string DigestOf(std::string_view bytes) {
  std::string out;
  for (const std::uint8_t byte : Sha1(bytes)) {
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
  }
  return out;
}

}  // namespace kinfolio::exchange
