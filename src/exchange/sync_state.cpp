/*
 * Turns a sync state into lines of text and back, and makes the hex digest of a run of bytes.
 * Writing goes from the state through one append helper per kind of line, with values escaped so
 * that tabs and line ends can serve as separators. Reading first checks the signature and version,
 * cuts the rest into lines, splits each into a kind and key=value columns, and then builds entries
 * from those. Version 1 pairs are rewritten as keyed lines and take the same path as version 2
 * pairs, so both meet the same value checks. Reading stops at the first damaged line and reports
 * its number; no partly read state is returned.
 */
#include "exchange/sync_state.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>

#include "exchange/person_uid.h"
#include "text/text.h"

namespace kinfolio::exchange {

namespace {

// The trailing space is part of the signature: the version number starts right after it and runs
// to the end of the first line.
constexpr std::string_view kSignature = "kinfolio sync state ";
// The oldest version still read.
constexpr int kOldestVersion = 1;
// Between the values of a list in one column (written as %1F).
constexpr char kListSeparator = '\x1f';

// The joined text is still raw. AppendColumn escapes it as a whole, so PairOf has to decode the
// column before it splits on the same separator.
std::string JoinText(const std::vector<std::string>& values) {
  std::string out;
  for (const std::string& value : values) {
    if (!out.empty()) out += kListSeparator;
    out += value;
  }
  return out;
}

// The cast makes the comparisons the same whether char is signed or not. A space (0x20) is escaped
// too, but "=" is not: SplitLine cuts a column at its first "=", so a later one stays in the
// value.
bool NeedsEscape(char c) {
  const auto byte = static_cast<std::uint8_t>(c);
  return byte < 0x21 || byte >= 0x7F || c == '%';
}

// Bytes outside printable ASCII, and "%", as %XX: a value never holds a tab or a line end.
void AppendEncoded(std::string& out, std::string_view bytes) {
  // Start of the run not yet copied. Plain bytes are copied run by run, when an escape or the end
  // is reached: "a b" gives "a", then "%20", then "b".
  std::size_t plain = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (!NeedsEscape(bytes[i])) continue;
    out.append(bytes.substr(plain, i - plain));
    out += '%';
    AppendHexByte(out, static_cast<std::uint8_t>(bytes[i]));
    plain = i + 1;
  }
  out.append(bytes.substr(plain));
}

// Undoes AppendEncoded. Gives nothing when a "%" is not followed by two hex digits; an empty text
// is a valid empty value.
std::optional<std::string> Decoded(std::string_view text) {
  if (text.find('%') == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // An escape cut off by the end of the text gives -1 here, so "%4" fails in the same way as a
    // digit that is not hex. For "%C3" the digits are 12 and 3, which make the byte 195.
    const int high = i + 1 < text.size() ? HexDigitValue(text[i + 1]) : -1;
    const int low = i + 2 < text.size() ? HexDigitValue(text[i + 2]) : -1;
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    // Passes the two digits; the loop's own step then leaves the last of them behind.
    i += 2;
  }
  return out;
}

// The whole text must be the number: "12a" fails because parsing stops before the end, and a value
// too large for Number fails through the error code. A leading space or "+" is refused, and a "-"
// is taken for signed types only.
template <typename Number>
std::optional<Number> NumberIn(std::string_view text) {
  Number value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

// ---- values ----

std::string StampText(const FileStamp& stamp) {
  // The order of the four numbers is the format: StampFrom reads them back by position. Digits,
  // colons and a minus need no escaping, so a stamp column can be read without decoding.
  return std::to_string(stamp.Inode) + ":" + std::to_string(stamp.Size) + ":" +
         std::to_string(stamp.ModifiedNs) + ":" + std::to_string(stamp.ChangedNs);
}

std::optional<FileStamp> StampFrom(std::string_view text) {
  const std::vector<std::string_view> parts = SplitText(text, ':');
  if (parts.size() != 4) return std::nullopt;
  const auto inode = NumberIn<std::uint64_t>(parts[0]);
  const auto size = NumberIn<std::int64_t>(parts[1]);
  const auto modified = NumberIn<std::int64_t>(parts[2]);
  const auto changed = NumberIn<std::int64_t>(parts[3]);
  if (!inode || !size || !modified || !changed) return std::nullopt;
  return FileStamp{*inode, *size, *modified, *changed};
}

// Writes a value already in its final form: texts are escaped here, while postcodes and dates
// consist of characters that need no escape. Passing the result through AppendColumn would escape
// the texts twice. StoreFieldValue is the reverse and must change together with this.
void AppendFieldValue(std::string& out, const DataItem& item, const PersonFieldInfo& info) {
  switch (info.Kind) {
    case FieldKind::kText:
    case FieldKind::kPhone:
      AppendEncoded(out, info.TextOf(item));
      return;
    case FieldKind::kPostcode:
      out += std::to_string(static_cast<std::int32_t>(item.Postcode));
      return;
    case FieldKind::kBirthDate:
      out += std::to_string(item.DayOfBirth) + "." + std::to_string(item.MonthOfBirth) + "." +
             std::to_string(static_cast<std::uint16_t>(item.YearOfBirth));
      return;
  }
}

// Takes "day.month.year" as written by AppendFieldValue. Zero is allowed in each part, and the day
// is not checked against the month. The item is left untouched unless all three parts pass.
bool StoreDate(DataItem& item, std::string_view text) {
  const std::vector<std::string_view> parts = SplitText(text, '.');
  if (parts.size() != 3) return false;
  const auto day = NumberIn<int>(parts[0]);
  const auto month = NumberIn<int>(parts[1]);
  const auto year = NumberIn<int>(parts[2]);
  // The parts are read as int and checked before they are narrowed; otherwise a day of 257 would
  // become 1 in eight bits.
  if (!day || !month || !year || *day < 0 || *day > 31 || *month < 0 || *month > 12 || *year < 0 ||
      *year > 9999) {
    return false;
  }
  item.DayOfBirth = static_cast<std::uint8_t>(*day);
  item.MonthOfBirth = static_cast<std::uint8_t>(*month);
  item.YearOfBirth = static_cast<std::uint16_t>(*year);
  return true;
}

bool StoreFieldValue(DataItem& item, const PersonFieldInfo& info, std::string_view text) {
  switch (info.Kind) {
    case FieldKind::kText:
    case FieldKind::kPhone: {
      const std::optional<std::string> value = Decoded(text);
      if (!value) return false;
      info.StoreText(item, *value);
      return true;
    }
    case FieldKind::kPostcode: {
      const auto value = NumberIn<std::int32_t>(text);
      // Also keeps out negative numbers, which NumberIn accepts for a signed type.
      if (!value || *value < 0 || *value > 999999) return false;
      item.Postcode = *value;
      return true;
    }
    case FieldKind::kBirthDate:
      return StoreDate(item, text);
  }
  return false;
}

// A field's key in a pair line: its name in lower case with hyphens, after "book." or "card.".
std::string FieldKey(std::string_view side, const PersonFieldInfo& info) {
  std::string key(side);
  for (const char c : info.Name) key += c == ' ' ? '-' : LowerAscii(c);
  return key;
}

// The keys of the fields of both sides: the book's, then the card's, each in the table's order.
const std::array<std::string, 2 * kPersonFieldCount>& FieldKeys() {
  // Built once and kept for the whole run. PairKeys holds views of these strings, so they must
  // neither move nor be destroyed while it is in use.
  static const std::array<std::string, 2 * kPersonFieldCount> keys = [] {
    std::array<std::string, 2 * kPersonFieldCount> made;
    for (std::size_t i = 0; i < kPersonFieldCount; ++i) {
      made[i] = FieldKey("book.", kPersonFieldTable[i]);
      made[kPersonFieldCount + i] = FieldKey("card.", kPersonFieldTable[i]);
    }
    return made;
  }();
  return keys;
}

// ---- lines ----

// One line: its kind and its key=value columns, in order.
struct StateLine {
  // Kind and Columns are views of the line that was split, so a StateLine must not outlive that
  // text.
  std::string_view Kind;
  std::vector<std::pair<std::string_view, std::string_view>> Columns;

  // A linear search that answers with the first column of that name, still escaped.
  std::optional<std::string_view> Raw(std::string_view key) const {
    for (const auto& [name, value] : Columns) {
      if (name == key) return value;
    }
    return std::nullopt;
  }
  // Gives nothing both when the key is missing and when its value does not decode. TakeLine and
  // UnreadOf treat the two alike, as damage.
  std::optional<std::string> Text(std::string_view key) const {
    const std::optional<std::string_view> raw = Raw(key);
    if (!raw) return std::nullopt;
    return Decoded(*raw);
  }
};

// A line without a tab is all kind and has no columns. "end<TAB>pairs=3" gives the kind "end" and
// the column "pairs" with the value "3". One column without "=" spoils the whole line.
std::optional<StateLine> SplitLine(std::string_view line) {
  StateLine out;
  std::size_t tab = line.find('\t');
  out.Kind = line.substr(0, tab);
  while (tab != std::string_view::npos) {
    // The view is shortened past the tab before the next search, so `tab` counts from the start of
    // the current column.
    line.remove_prefix(tab + 1);
    tab = line.find('\t');
    const std::string_view column = line.substr(0, tab);
    const std::size_t equals = column.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    out.Columns.emplace_back(column.substr(0, equals), column.substr(equals + 1));
  }
  return out;
}

// The key is written as it is, so it must hold no tab, "=" or line end.
void AppendColumn(std::string& out, std::string_view key, std::string_view value) {
  out += '\t';
  out += key;
  out += '=';
  AppendEncoded(out, value);
}

// A line of one column: "told<TAB>key=...".
void AppendLine(std::string& out, std::string_view kind, std::string_view key,
                std::string_view value) {
  out += kind;
  AppendColumn(out, key, value);
  out += '\n';
}

void AppendPair(std::string& out, const SyncStateEntry& entry) {
  out += "pair\tslot=" + std::to_string(entry.Slot);
  AppendColumn(out, "file", entry.File);
  AppendColumn(out, "uid", entry.Uid);
  AppendColumn(out, "stamp", StampText(entry.Stamp));
  AppendColumn(out, "digest", entry.Digest);
  if (!entry.Categories.empty()) AppendColumn(out, "categories", JoinText(entry.Categories));
  // Written only when set; PairOf takes a missing column as false.
  if (entry.Outside) out += "\toutside=1";
  // The card's side only where it differs from the book's: most cards give what the book holds.
  for (std::size_t i = 0; i < FieldKeys().size(); ++i) {
    // The index runs over the field table twice, first for the book's side and then for the
    // card's, matching the layout of FieldKeys.
    const PersonFieldInfo& info = kPersonFieldTable[i % kPersonFieldCount];
    const bool card = i >= kPersonFieldCount;
    if (card && SameValue(entry.Base.Book, entry.Base.Card, info.Field)) continue;
    out += '\t';
    out += FieldKeys()[i];
    out += '=';
    AppendFieldValue(out, card ? entry.Base.Card : entry.Base.Book, info);
  }
  out += '\n';
}

// The 5 stands for slot, file, uid, stamp and digest. TakePairColumn and PairOf use the same
// offset, so a new fixed key means changing all of them. "categories" and "outside" are not
// counted, because a pair line may lack them.
constexpr std::size_t kPairKeys = 5 + 2 * kPersonFieldCount;

// The keys of a pair line in the order they are written: slot, file, uid, stamp, digest, then
// the fields of both sides; each with its place in that order.
const std::unordered_map<std::string_view, std::size_t>& PairKeys() {
  static const std::unordered_map<std::string_view, std::size_t> keys = [] {
    std::unordered_map<std::string_view, std::size_t> made;
    for (const std::string_view key : {"slot", "file", "uid", "stamp", "digest"}) {
      // The size before the insertion is the key's place, so "slot" gets 0 and "digest" 4; the
      // field keys go on from 5.
      made.emplace(key, made.size());
    }
    for (const std::string& key : FieldKeys()) made.emplace(key, made.size());
    return made;
  }();
  return keys;
}

// Takes one column of a pair line, the key's place being `at` (PairKeys); false when its value
// is not one the key can hold.
bool TakePairColumn(SyncStateEntry& entry, std::size_t at, std::string_view value) {
  // Place 5 is the book's first field and 5 + kPersonFieldCount the card's first. The remainder
  // gives the row of the field table for either side.
  if (at >= 5) {
    const std::size_t field = at - 5;
    DataItem& item = field < kPersonFieldCount ? entry.Base.Book : entry.Base.Card;
    return StoreFieldValue(item, kPersonFieldTable[field % kPersonFieldCount], value);
  }
  if (at == 0) {
    const std::optional<int> slot = NumberIn<int>(value);
    // The slot is stored even when it is out of range; that does no harm because PairOf drops the
    // entry when this returns false.
    entry.Slot = static_cast<SlotNo>(slot.value_or(0));
    return slot && *slot >= 1 && *slot <= kMaxItems;
  }
  if (at == 3) {
    const std::optional<FileStamp> stamp = StampFrom(value);
    entry.Stamp = stamp.value_or(FileStamp{});
    return stamp.has_value();
  }
  std::optional<std::string> text = Decoded(value);
  if (!text) return false;
  // Indexed by the key's place. Places 0 and 3 have returned above, so their null pointers are
  // never followed.
  std::string* const texts[] = {nullptr, &entry.File, &entry.Uid, nullptr, &entry.Digest};
  *texts[at] = std::move(*text);
  // The file name must not be empty; the UID and the digest may be.
  return at != 1 || !entry.File.empty();
}

// Columns may come in any order, since each is found by its key. Gives nothing when a value is bad
// or when one of the five fixed keys or a book field is missing.
std::optional<SyncStateEntry> PairOf(const StateLine& line) {
  SyncStateEntry entry;
  std::array<bool, kPairKeys> seen{};
  const std::unordered_map<std::string_view, std::size_t>& keys = PairKeys();
  for (const auto& [key, value] : line.Columns) {
    const auto found = keys.find(key);
    // "categories" and "outside" pass through here as well, as PairKeys does not list them; they
    // are looked up by name further down.
    if (found == keys.end()) continue;  // a key of a later version
    seen[found->second] = true;
    if (!TakePairColumn(entry, found->second, value)) return std::nullopt;
  }
  // A card field not written is the book's.
  for (std::size_t i = 0; i < kPersonFieldCount; ++i) {
    // This has to wait until all columns are read, because a book column could stand after the
    // point where its value would be copied.
    if (seen[5 + kPersonFieldCount + i]) continue;
    CopyValue(entry.Base.Card, entry.Base.Book, kPersonFieldTable[i].Field);
    seen[5 + kPersonFieldCount + i] = true;
  }
  // The card's places are all marked by now, so a gap here is a fixed key or a book field.
  if (std::find(seen.begin(), seen.end(), false) != seen.end()) return std::nullopt;
  if (const std::optional<std::string> categories = line.Text("categories")) {
    for (const std::string_view name : SplitText(*categories, kListSeparator)) {
      entry.Categories.emplace_back(name);
    }
  }
  // Any value other than "1" counts as not set.
  entry.Outside = line.Raw("outside") == std::optional<std::string_view>("1");
  return entry;
}

Failure<StateProblem> DamagedAt(int line) {
  return {"line " + std::to_string(line), StateProblem::kDamaged};
}

// The lines after the signature, as `lines`, each ended by a line end: a text cut inside a line
// is damaged.
std::optional<std::vector<std::string_view>> LinesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  return lines;
}

// All four columns are required. The file must have a name, while the digest and the reason may be
// empty.
std::optional<UnreadCard> UnreadOf(const StateLine& line) {
  UnreadCard card;
  std::optional<std::string> file = line.Text("file");
  std::optional<std::string> digest = line.Text("digest");
  std::optional<std::string> why = line.Text("why");
  const std::optional<std::string_view> stamp = line.Raw("stamp");
  const std::optional<FileStamp> read = stamp ? StampFrom(*stamp) : std::nullopt;
  if (!file || file->empty() || !digest || !why || !read) return std::nullopt;
  return UnreadCard{std::move(*file), *read, std::move(*digest), std::move(*why)};
}

// Takes one line of a version 2 state other than its "end"; false when it is damaged. A kind of a
// later version is passed over.
bool TakeLine(SyncState& state, const StateLine& line) {
  // Sets the target only when the column is present and decodes.
  const auto text = [&line](std::string_view key, std::string& to) {
    std::optional<std::string> value = line.Text(key);
    if (value) to = std::move(*value);
    return value.has_value();
  };
  if (line.Kind == "book") return text("path", state.Book);
  if (line.Kind == "letters") return text("mapping", state.Letters);
  if (line.Kind == "follow") return text("who", state.Follow);
  // The empty element is added before the column is read. On failure it stays in the list, which
  // does not matter because ReadVersion2 then gives up the whole state.
  if (line.Kind == "told") return text("key", state.Told.emplace_back());
  if (line.Kind == "unfollowed") return text("file", state.Unfollowed.emplace_back());
  if (line.Kind == "pair") {
    std::optional<SyncStateEntry> entry = PairOf(line);
    if (entry) state.Entries.push_back(std::move(*entry));
    return entry.has_value();
  }
  if (line.Kind == "unread") {
    std::optional<UnreadCard> card = UnreadOf(line);
    if (card) state.Unread.push_back(std::move(*card));
    return card.has_value();
  }
  return true;
}

Result<SyncState, StateProblem> ReadVersion2(const std::vector<std::string_view>& lines) {
  SyncState state;
  state.ReadVersion = 2;
  bool ended = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int number = static_cast<int>(i) + 2;
    const std::optional<StateLine> line = SplitLine(lines[i]);
    // The last test holds in two cases: the first line is not "book", or a later one is. Any line
    // after "end" is damage too.
    if (!line || ended || (i == 0) != (line->Kind == "book")) return DamagedAt(number);
    if (line->Kind == "end") {
      const std::optional<std::string_view> pairs = line->Raw("pairs");
      // Compares an optional with a number, so a count that does not parse is unequal as well. A
      // state with a pair line lost or doubled is caught here.
      if (!pairs || NumberIn<std::size_t>(*pairs) != state.Entries.size()) {
        return DamagedAt(number);
      }
      ended = true;
    } else if (!TakeLine(state, *line)) {
      return DamagedAt(number);
    }
  }
  if (!ended) return DamagedAt(static_cast<int>(lines.size()) + 2);
  return state;
}

// Version 1: "book" and the path, then per pair the slot, file, UID, stamp and digest and the
// fields of the book person and of the card, tab-separated in the field table's order then.
std::optional<SyncStateEntry> Version1Pair(std::string_view text) {
  const std::vector<std::string_view> columns = SplitText(text, '\t');
  if (columns.size() != 5 + 2 * kPersonFieldCount) return std::nullopt;
  // The columns go over as they stand, still escaped, because PairOf does the decoding. `line`
  // must live until PairOf is done, since `keyed` only views it.
  std::string line = "pair\tslot=" + std::string(columns[0]) + "\tfile=" + std::string(columns[1]) +
                     "\tuid=" + std::string(columns[2]) + "\tstamp=" + std::string(columns[3]) +
                     "\tdigest=" + std::string(columns[4]);
  std::size_t column = 5;
  for (const std::string_view side : {"book.", "card."}) {
    for (const PersonFieldInfo& info : kPersonFieldTable) {
      line += '\t' + FieldKey(side, info) + '=' + std::string(columns[column++]);
    }
  }
  const std::optional<StateLine> keyed = SplitLine(line);
  return keyed ? PairOf(*keyed) : std::nullopt;
}

Result<SyncState, StateProblem> ReadVersion1(const std::vector<std::string_view>& lines) {
  SyncState state;
  state.ReadVersion = 1;
  if (lines.empty() || !lines.front().starts_with("book\t")) return DamagedAt(2);
  // Skips the five characters of "book" and its tab. Unlike the version 2 reader, this one refuses
  // an empty path.
  std::optional<std::string> book = Decoded(lines.front().substr(5));
  if (!book || book->empty()) return DamagedAt(2);
  state.Book = std::move(*book);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::optional<SyncStateEntry> entry = Version1Pair(lines[i]);
    if (!entry) return DamagedAt(static_cast<int>(i) + 2);
    state.Entries.push_back(std::move(*entry));
  }
  return state;
}

}  // namespace

bool operator==(const SyncStateEntry& a, const SyncStateEntry& b) {
  return a.Slot == b.Slot && a.File == b.File && a.Uid == b.Uid && a.Stamp == b.Stamp &&
         a.Digest == b.Digest && SameFields(a.Base.Book, b.Base.Book) &&
         SameFields(a.Base.Card, b.Base.Card) && a.Categories == b.Categories &&
         a.Outside == b.Outside;
}

// ReadVersion is left out on purpose of content: a state read from version 1 equals one with the
// same content read from version 2.
bool operator==(const SyncState& a, const SyncState& b) {
  return a.Book == b.Book && a.Letters == b.Letters && a.Entries == b.Entries && a.Told == b.Told &&
         a.Follow == b.Follow && a.Unread == b.Unread && a.Unfollowed == b.Unfollowed;
}

// ReadVersion2 needs "book" as the first line after the signature and "end" as the last; the kinds
// between them are recognised by name. Empty parts are not written and read back as empty.
std::string WriteSyncState(const SyncState& state) {
  std::string out(kSignature);
  out += std::to_string(kSyncStateVersion) + "\n";
  AppendLine(out, "book", "path", state.Book);
  if (!state.Letters.empty()) AppendLine(out, "letters", "mapping", state.Letters);
  // An estimate of 500 bytes a pair that spares reallocations; longer entries still fit.
  out.reserve(out.size() + state.Entries.size() * 500);
  if (!state.Follow.empty()) AppendLine(out, "follow", "who", state.Follow);
  for (const SyncStateEntry& entry : state.Entries) AppendPair(out, entry);
  for (const UnreadCard& card : state.Unread) {
    out += "unread";
    AppendColumn(out, "file", card.File);
    AppendColumn(out, "stamp", StampText(card.Stamp));
    AppendColumn(out, "digest", card.Digest);
    AppendColumn(out, "why", card.Why);
    out += '\n';
  }
  for (const std::string& file : state.Unfollowed) AppendLine(out, "unfollowed", "file", file);
  for (const std::string& key : state.Told) AppendLine(out, "told", "key", key);
  out += "end\tpairs=" + std::to_string(state.Entries.size()) + "\n";
  return out;
}

// A version above the current one is reported as kNewer, not as damage, so the caller can tell the
// two apart.
Result<SyncState, StateProblem> ReadSyncState(std::string_view text) {
  const std::size_t first_end = text.find('\n');
  if (first_end == std::string_view::npos || !text.starts_with(kSignature)) return DamagedAt(1);
  // The signature holds no line end, so the first one lies at or after its end and the subtraction
  // cannot wrap. With "kinfolio sync state 2" the signature takes 20 characters, the line end is
  // at 21, and one character is left for the number.
  const std::optional<int> version =
      NumberIn<int>(text.substr(kSignature.size(), first_end - kSignature.size()));
  if (!version || *version < kOldestVersion) return DamagedAt(1);
  if (*version > kSyncStateVersion) {
    return Failure<StateProblem>{"version " + std::to_string(*version), StateProblem::kNewer};
  }
  const std::optional<std::vector<std::string_view>> lines = LinesOf(text.substr(first_end + 1));
  if (!lines) return DamagedAt(static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1);
  return *version == 1 ? ReadVersion1(*lines) : ReadVersion2(*lines);
}

// SHA-1 gives 20 bytes, so the digest has 40 hex digits whatever the length of the input, even
// when it is empty.
std::string DigestOf(std::string_view bytes) {
  std::string out;
  for (const std::uint8_t byte : Sha1(bytes)) AppendHexByte(out, byte);
  return out;
}

}  // namespace kinfolio::exchange
