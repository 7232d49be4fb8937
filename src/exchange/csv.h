#pragma once
// Comma-separated values (RFC 4180) with one header row naming the columns: Kinfolio's own, and
// the files of the programs people move from (Google Contacts, Outlook, Thunderbird) and of
// spreadsheets.

#include <string>
#include <string_view>
#include <vector>

#include "exchange/person.h"
#include "store/book.h"
#include "text/result.h"

namespace kinfolio::exchange {

// The header row and one row per item, in the order given, as UTF-8 with CRLF line ends.
std::string WriteCsv(const std::vector<DataItem>& items);

// Reads the rows of a file after its header one at a time, handing each person to `each` as soon
// as the row is read: besides the text of the file (and its UTF-8 copy when it is UTF-16), the
// memory needed is a few times the longest row, whatever the number of rows or columns. With no
// `each`, the file is only checked. Done when all of it was read, else a failure saying why
// (people handed over before a fault are not to be used then).
//
// The file may be UTF-8 (with or without a byte order mark) or UTF-16 with a byte order mark;
// one that is not valid UTF-8 is Windows-1252, or Mac OS Roman when its lines end in CR alone.
// Fields are separated by commas, semicolons or tabs, whichever the header row holds most of (or
// the one a first line "sep=;" names); lines end in CRLF, LF or CR. Columns are found by their
// header names in one table (case and blanks ignored); the others are passed over, and `notes`
// gets one line naming those that hold a value (other than the one a program writes in every row
// where it knows nothing, as Outlook's Gender "Unspecified"). A row of empty fields is passed
// over; a file of blank lines or none, like a header row alone, holds nobody. The file is refused
// when a row has another number of fields than the header, a quoted field never ends, or the
// header names no column a name is read from.
Done ReadCsv(std::string_view file, const ContactSink& each, std::vector<std::string>& notes);

// Every row of a file at once, for files known to be small; the values left out are not kept.
ReadResult ReadCsv(std::string_view file);

}  // namespace kinfolio::exchange
