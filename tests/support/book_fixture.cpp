#include "support/book_fixture.h"

#include "store/rings.h"

namespace kinfolio::testing {

SlotNo AddPerson(const Person& person) {
  const SlotNo slot = AllocateSlot();
  DataItem& item = Item(slot);
  item = DataItem{};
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
  LinkItem(slot);
  return slot;
}

}  // namespace kinfolio::testing
