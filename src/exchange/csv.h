#pragma once
// Comma-separated values (RFC 4180) with one header row naming the columns.

#include <string>
#include <string_view>
#include <vector>

#include "exchange/person.h"
#include "store/book.h"

namespace kinfolio::exchange {

// The header row and one row per item, in the order given, as UTF-8 with CRLF line ends.
std::string WriteCsv(const std::vector<DataItem>& items);

// Every row of a file after its header. Columns are found by their header names, case ignored;
// other columns are passed over. The file is refused as a whole when a row has another number of
// fields than the header, a quoted field never ends, or the header names no name column.
ReadResult ReadCsv(std::string_view file);

}  // namespace kinfolio::exchange
