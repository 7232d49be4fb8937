#pragma once
// iCalendar (RFC 5545): the birthdays of the book as yearly all-day events.

#include <string>
#include <vector>

#include "store/book.h"

namespace kinfolio::exchange {

// A calendar with one yearly all-day event per item with a birth date, in the order given, as
// UTF-8 with CRLF line ends. `today` (a full date) stamps the events. A birthday on 29 February
// falls on the last day of February, so it comes on 28 February in common years.
std::string WriteCalendar(const std::vector<DataItem>& items, const BirthDate& today);

}  // namespace kinfolio::exchange
