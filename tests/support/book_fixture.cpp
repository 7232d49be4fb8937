/*
 * Builds records from plain values and puts them into the one book that TheBook() hands out.
 * AddPerson lets PersonItem fill in names and date, sets the other fields on the result and adds
 * it.
 */
#include "support/book_fixture.h"

#include "store/book_view.h"

namespace kinfolio::testing {

DataItem PersonItem(std::string_view last, std::string_view first, int day, int month, int year) {
  DataItem item;
  item.Lastname = last;
  item.Firstname = first;
  // The casts drop high bits unchecked, so the caller must pass a day and month within 0..255.
  item.DayOfBirth = static_cast<std::uint8_t>(day);
  item.MonthOfBirth = static_cast<std::uint8_t>(month);
  item.YearOfBirth = static_cast<std::uint16_t>(year);
  return item;
}

SlotNo AddPerson(const Person& person) {
  DataItem item = PersonItem(person.last, person.first, person.day, person.month, person.year);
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
