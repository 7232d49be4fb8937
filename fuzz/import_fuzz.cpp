// Fuzz target: any bytes as a file to import, read as vCard (whole and in two pieces) and as CSV. A
// file is either refused as a whole (no person kept) or gives people who fit the book: texts within
// their fields and free of control characters, postcodes 0..999999, birthdays the book can hold.
// Those people, exported again and imported into an empty book, come back byte for byte. No input
// may crash, leak or hang.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "exchange/csv.h"
#include "exchange/import_plan.h"
#include "exchange/vcard.h"
#include "store/birth_date.h"
#include "store/book.h"

namespace {

using namespace kinfolio;
using namespace kinfolio::exchange;

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

template <std::size_t N>
void RequireText(const PascalText<N>& text) {
  Require(text.Length <= N);
  for (const char c : text.View()) Require(static_cast<unsigned char>(c) >= 32 && c != 127);
}

bool SameBytes(const DataItem& a, const DataItem& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// The last day the book can hold: no date of birth is refused as one after today.
constexpr BirthDate kLastDay{31, 12, 9999};

void Check(const ReadResult& read, std::string (*write)(const std::vector<DataItem>&),
           ReadResult (*read_again)(std::string_view)) {
  if (!read.Ok()) {
    Require(read.Contacts.empty());
    return;
  }
  const ImportPlan plan = PlanImport({}, read.Contacts, kLastDay);
  Require(plan.Added.size() + plan.Skipped + plan.NotAdded == read.Contacts.size());
  Require(plan.Added.size() <= static_cast<std::size_t>(kMaxItems));
  for (const DataItem& item : plan.Added) {
    RequireText(item.Lastname);
    RequireText(item.Firstname);
    RequireText(item.Street);
    RequireText(item.Suburb);
    RequireText(item.HomePhone);
    RequireText(item.WorkPhone);
    RequireText(item.Message);
    Require(item.Postcode >= 0 && item.Postcode <= 999999);
    Require(item.GetBirthDate().IsValid());
    Require(!item.Lastname.View().empty() || !item.Firstname.View().empty());
  }
  const ReadResult again = read_again(write(plan.Added));
  if (plan.Added.empty()) return;
  Require(again.Ok());
  const ImportPlan second = PlanImport({}, again.Contacts, kLastDay);
  Require(second.Lines.empty());
  Require(second.Added.size() == plan.Added.size());
  for (std::size_t i = 0; i < plan.Added.size(); ++i) {
    Require(SameBytes(second.Added[i], plan.Added[i]));
  }
}

}  // namespace

// A vCard file read in two pieces, cut where its first byte says, reads as it does whole.
void CheckPieces(std::string_view bytes, const ReadResult& whole) {
  const std::size_t cut =
      bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]) % (bytes.size() + 1);
  VCardReader reader;
  if (reader.Feed(bytes.substr(0, cut))) reader.Feed(bytes.substr(cut));
  const ReadResult pieces = reader.Finish();
  Require(pieces.Error == whole.Error);
  Require(pieces.Contacts == whole.Contacts);
  Require(pieces.Notes == whole.Notes);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const ReadResult cards = ReadVCards(bytes);
  CheckPieces(bytes, cards);
  Check(cards, WriteVCards, ReadVCards);
  Check(ReadCsv(bytes), WriteCsv, ReadCsv);
  return 0;
}
