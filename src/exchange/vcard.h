#pragma once
// vCard: version 4.0 (RFC 6350) written; 4.0, 3.0 (RFC 2426) and 2.1 read.

#include <string>
#include <string_view>
#include <vector>

#include "exchange/person.h"
#include "store/book.h"

namespace kinfolio::exchange {

// One card per item, in the order given, as UTF-8 with CRLF line ends.
std::string WriteVCards(const std::vector<DataItem>& items);

// Every card of a file. Lines may end in CRLF or LF and be folded; 2.1 values may be
// quoted-printable and name their CHARSET. The file is refused as a whole when it holds anything
// but cards, or a card without its END:VCARD.
ReadResult ReadVCards(std::string_view file);

}  // namespace kinfolio::exchange
