#pragma once
// The file formats of export and import: one table, naming each format, its reader and its
// writer. A format without a reader can only be exported.

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/csv.h"
#include "exchange/icalendar.h"
#include "exchange/person.h"
#include "exchange/vcard.h"
#include "store/birth_date.h"
#include "store/book.h"

namespace kinfolio::transfer {

struct Format {
  // The people of a whole file, or why it cannot be read.
  using Reader = exchange::ReadResult (*)(std::string_view file);
  // The people in the order given; `today` (a full date) is for the formats that stamp it.
  using Writer = std::string (*)(const std::vector<DataItem>& people, const BirthDate& today);

  std::string_view Name;  // as in --export=NAME and --import=NAME
  Reader Read = nullptr;  // nullptr: not imported
  Writer Write = nullptr;

  constexpr bool CanImport() const { return Read != nullptr; }
  constexpr bool CanExport() const { return Write != nullptr; }
};

inline constexpr std::array kFormats = {
    Format{"vcard", exchange::ReadVCards,
           [](const std::vector<DataItem>& people, const BirthDate& /*today*/) {
             return exchange::WriteVCards(people);
           }},
    Format{"csv", exchange::ReadCsv,
           [](const std::vector<DataItem>& people, const BirthDate& /*today*/) {
             return exchange::WriteCsv(people);
           }},
    Format{"ics", nullptr, exchange::WriteCalendar},
};

// The format called `name` that can be imported (`import`) or exported; nullptr when there is
// none.
constexpr const Format* FormatNamed(std::string_view name, bool import) {
  const auto* format = std::find_if(kFormats.begin(), kFormats.end(), [&](const Format& f) {
    return f.Name == name && (import ? f.CanImport() : f.CanExport());
  });
  return format != kFormats.end() ? format : nullptr;
}

static_assert(FormatNamed("ics", false) != nullptr && FormatNamed("ics", true) == nullptr);

}  // namespace kinfolio::transfer
