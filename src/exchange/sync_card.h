#pragma once
// One card of a vCard folder as the sync sees it: a file that holds one card, read through the
// card model (exchange/card.h, exchange/vcard.h), patched in the fields a sync decided, or made
// new.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "exchange/card.h"
#include "exchange/person.h"
#include "exchange/sync_plan.h"
#include "store/book.h"

namespace kinfolio::exchange {

struct CardFile {
  std::string Error;    // empty when the file holds one card
  Card Held;            // the card, each property keeping its lines
  std::string Uid;      // the card's UID (CardUid), "" when it has none
  FittedPerson Fitted;  // what it gives the book (ContactOfCard fitted), with what did not fit

  bool Ok() const { return Error.empty(); }
};

// Reads a file that should hold exactly one card, with something the book keeps.
CardFile ReadCardFile(std::string_view bytes);

// The card's bytes once the fields in `fields` take their values from `person` (PatchCard of
// exchange/vcard.h: only the book's properties for those fields change, every other line stays
// byte for byte). The card's other fields are left as its fitted view gives them, whatever
// `person` holds there.
std::string PatchCardFile(CardFile& card, const DataItem& person, const FieldSet& fields);

// A new vCard 3.0 of the person with the UID `uid`, with CRLF line ends.
std::string NewCardFile(const DataItem& person, std::string_view uid);

// A random UUID (RFC 9562 version 4) of 16 random bytes, in lower-case hexadecimal with hyphens.
std::string RandomUuid(std::array<std::uint8_t, 16> bytes);

}  // namespace kinfolio::exchange
