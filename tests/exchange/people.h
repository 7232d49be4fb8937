#pragma once
// Books of people for the exchange tests.

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "exchange/person.h"
#include "store/book.h"
#include "support/book_fixture.h"

namespace kinfolio::testing {

// 255 different people with every text filled to its length from printable ASCII (commas,
// semicolons, quotes and backslashes among it) and code page 437 letters, postcodes up to
// 999999 and 0, and birthdays known, year-less (year 0), unknown (0/0/0) and on 29 February.
std::vector<DataItem> FullPeople();

// A contact with the given texts; the other fields empty.
exchange::Contact MakeContact(
    std::initializer_list<std::pair<PersonField, std::string_view>> texts);

// The bytes of an item without its ring links and record kind, for comparing people.
std::string PersonBytes(const DataItem& item);

}  // namespace kinfolio::testing
