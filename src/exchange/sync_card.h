#pragma once
// One card of a vCard folder as the sync sees it: read into the book's fields, patched where the
// book changed it (every other line kept byte for byte), or written new.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "exchange/person.h"
#include "exchange/sync_plan.h"
#include "store/book.h"

namespace kinfolio::exchange {

struct CardFile {
  std::string Error;    // empty when the file holds one card
  std::string Uid;      // the card's UID as written, "" when it has none
  Contact Texts;        // the card's values for the book's fields
  FittedPerson Fitted;  // the same fitted into a book item, with what did not fit

  bool Ok() const { return Error.empty(); }
};

// Reads a file that should hold exactly one card.
CardFile ReadCardFile(std::string_view bytes);

// The card with the book's properties (N and FN, the home ADR, the home and the work TEL, BDAY,
// NOTE) for the fields in `fields` rewritten from `person`; every other line, and every line of
// a field not named, stays as it was. A property that would be empty is removed; one the card
// lacks is added before END:VCARD.
std::string PatchCard(std::string_view card, const DataItem& person, const FieldSet& fields);

// A new vCard 3.0 of the person, with CRLF line ends.
std::string NewCard(const DataItem& person, std::string_view uid);

// A random UUID (RFC 9562 version 4) of 16 random bytes, in lower-case hexadecimal with hyphens.
std::string RandomUuid(std::array<std::uint8_t, 16> bytes);

}  // namespace kinfolio::exchange
