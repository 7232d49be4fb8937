#pragma once
// The file formats of export and import: one table, naming each format, its reader and its
// writer. A format without a reader can only be exported.

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "exchange/csv.h"
#include "exchange/icalendar.h"
#include "exchange/person.h"
#include "exchange/vcard.h"
#include "store/birth_date.h"
#include "store/book.h"

namespace kinfolio::transfer {

struct Format {
  // Hands the people of a file to `each` one at a time (with no `each`, only checks the file),
  // puts the lines about the file as a whole in `notes`; done when all of it was read, else a
  // failure saying why.
  using Reader = Done (*)(std::string_view file, const exchange::ContactSink& each,
                          std::vector<std::string>& notes);
  // The same for a file read piece by piece, so that its size does not matter.
  using PieceReader = Done (*)(const exchange::NextPiece& next, const exchange::ContactSink& each,
                               std::vector<std::string>& notes);
  // The people in the order given; `today` (a full date) is for the formats that stamp it.
  using Writer = std::string (*)(const std::vector<DataItem>& people, const BirthDate& today);

  std::string_view Name;  // as in --export=NAME and --import=NAME
  Reader Read = nullptr;  // nullptr: not imported
  Writer Write = nullptr;
  PieceReader ReadPieces = nullptr;  // nullptr: the file is read whole, at most 8 MiB

  constexpr bool CanImport() const { return Read != nullptr; }
  constexpr bool CanExport() const { return Write != nullptr; }
};

inline constexpr std::array kFormats = {
    Format{"vcard", exchange::ReadVCardText,
           [](const std::vector<DataItem>& people, const BirthDate& /*today*/) {
             return exchange::WriteVCards(people);
           },
           exchange::ReadVCardPieces},
    Format{"csv",
           [](std::string_view file, const exchange::ContactSink& each,
              std::vector<std::string>& notes) { return exchange::ReadCsv(file, each, notes); },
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
