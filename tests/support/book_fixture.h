#pragma once
// Books put together in memory for tests.

#include <cstdint>
#include <string_view>

#include "store/book.h"

namespace kinfolio::testing {

// A person to store; every field but the names may be left out and stays empty or zero.
struct Person {
  std::string_view last;
  std::string_view first;
  int day = 0;
  int month = 0;
  int year = 0;
  std::string_view home_phone = "";
  std::string_view street = "";
  std::string_view suburb = "";
  std::int32_t postcode = 0;
  std::string_view work_phone = "";
};

// One person with the given texts (code page 437) and date; the other fields empty.
DataItem PersonItem(std::string_view last, std::string_view first, int day = 0, int month = 0,
                    int year = 0);

// Adds a person the way ADD does (BookView::Add): a slot, a cleared item (RecordKind 0)
// holding the person's fields, and both rings. The book's changed flag stays as it was.
SlotNo AddPerson(const Person& person);

}  // namespace kinfolio::testing
