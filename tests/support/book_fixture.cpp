#include "support/book_fixture.h"

#include "store/book_view.h"

namespace kinfolio::testing {

SlotNo AddPerson(const Person& person) {
  DataItem item;
  item.Lastname = person.last;
  item.Firstname = person.first;
  item.DayOfBirth = static_cast<std::uint8_t>(person.day);
  item.MonthOfBirth = static_cast<std::uint8_t>(person.month);
  item.YearOfBirth = static_cast<std::uint16_t>(person.year);
  item.HomePhone = person.home_phone;
  item.Street = person.street;
  item.Suburb = person.suburb;
  item.Postcode = person.postcode;
  item.WorkPhone = person.work_phone;
  // Adding does not change the flag the fixture's book starts with.
  const bool changed = TheBook().Changed();
  const SlotNo slot = TheBook().Add(item);
  TheBook().SetChanged(changed);
  return slot;
}

}  // namespace kinfolio::testing
