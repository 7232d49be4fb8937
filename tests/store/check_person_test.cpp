/*
 * Exercises the check that turns the texts of a person form into a stored person. CheckPerson
 * takes a PersonEntry and today's date and gives back a message, the field at fault and the
 * converted person; an empty message goes with a pass. EntryOf goes the other way, from a stored
 * person to texts, and the last test joins the two into a round trip. Today's date is passed in as
 * a fixed value, so the results do not depend on the clock.
 */
#include "store/check_person.h"

#include <gtest/gtest.h>

#include <string>

namespace kinfolio {
namespace {

// The starting point of the checks: it passes as it stands, so a refusal comes from what the test
// changed.
PersonEntry Valid() {
  PersonEntry entry;
  entry.Texts[PersonField::kLastname] = "Smith";
  entry.Texts[PersonField::kFirstname] = "John";
  entry.Texts[PersonField::kPostcode] = "2000";
  entry.DayText = "07";
  entry.MonthText = "03";
  entry.YearText = "1986";
  return entry;
}

struct CheckCase {
  std::string_view what;
  // A plain function pointer, so the lambdas in the table cannot capture anything.
  void (*change)(PersonEntry&);
  std::string_view message;  // empty when the person passes
  // Compared only for a refusal; rows that pass carry kLastname as a filler.
  PersonField field;
};

// The same checks in the same order as the form: ADD, UPDATE and an import share them.
TEST(CheckPerson, RefusesAtTheFirstFailureWithTheFormsMessageAndField) {
  // With 15 June 2026 as today, 16/6/2026 is refused by its day and 1/7/2026 by its month,
  // although its day is smaller. 25/12 with year 0 passes, because without a year the date cannot
  // be placed in the future.
  constexpr BirthDate kToday{15, 6, 2026};
  constexpr std::string_view k007 = "[007] - Lastname/Firstname fields must be supplied";
  constexpr std::string_view k004 = "[004] - Invalid postcode, range is 0..999999";
  constexpr std::string_view k002 = "[002] - Invalid birth date, put 0/0/0 if unknown";
  constexpr std::string_view k012 = "[012] - This birthday has not occurred yet";
  using F = PersonField;
  const CheckCase kCases[] = {
      {"valid", [](PersonEntry&) {}, "", F::kLastname},
      {"both names empty",
       [](PersonEntry& e) { e.Texts[F::kLastname] = e.Texts[F::kFirstname] = ""; }, k007,
       F::kLastname},
      {"last name blanks", [](PersonEntry& e) { e.Texts[F::kLastname] = "  "; }, k007,
       F::kLastname},
      {"first name empty before a bad postcode",
       [](PersonEntry& e) {
         // Two faults at once: the answer must be the name message, which shows that names are
         // checked before the postcode.
         e.Texts[F::kFirstname] = "";
         e.Texts[F::kPostcode] = "1000000";
       },
       k007, F::kFirstname},
      {"a single hyphen is a first name", [](PersonEntry& e) { e.Texts[F::kFirstname] = "-"; }, "",
       F::kLastname},
      {"postcode too large", [](PersonEntry& e) { e.Texts[F::kPostcode] = "1000000"; }, k004,
       F::kPostcode},
      {"postcode before the date",
       [](PersonEntry& e) {
         e.Texts[F::kPostcode] = "12*";
         e.DayText = "";
       },
       k004, F::kPostcode},
      {"empty day", [](PersonEntry& e) { e.DayText = ""; }, k002, F::kBirthDate},
      {"31 April", [](PersonEntry& e) { e.DayText = "31", e.MonthText = "4"; }, k002,
       F::kBirthDate},
      {"29 February 1995",
       [](PersonEntry& e) { e.DayText = "29", e.MonthText = "2", e.YearText = "1995"; }, k002,
       F::kBirthDate},
      {"tomorrow", [](PersonEntry& e) { e.DayText = "16", e.MonthText = "6", e.YearText = "2026"; },
       k012, F::kBirthDate},
      {"a later month, a smaller day",
       [](PersonEntry& e) { e.DayText = "1", e.MonthText = "7", e.YearText = "2026"; }, k012,
       F::kBirthDate},
      {"next year", [](PersonEntry& e) { e.YearText = "2031"; }, k012, F::kBirthDate},
      {"today", [](PersonEntry& e) { e.DayText = "15", e.MonthText = "6", e.YearText = "2026"; },
       "", F::kLastname},
      {"no year, later this year",
       [](PersonEntry& e) { e.DayText = "25", e.MonthText = "12", e.YearText = "0"; }, "",
       F::kLastname},
      {"unknown date", [](PersonEntry& e) { e.DayText = e.MonthText = e.YearText = "0"; }, "",
       F::kLastname},
  };
  for (const CheckCase& c : kCases) {
    SCOPED_TRACE(std::string(c.what));
    PersonEntry entry = Valid();
    c.change(entry);
    const PersonCheck check = CheckPerson(entry, kToday);
    EXPECT_EQ(check.Message, c.message);
    EXPECT_EQ(check.Ok(), c.message.empty());
    if (!check.Ok()) {
      EXPECT_EQ(check.Field, c.field);
    }
  }
}

TEST(CheckPerson, APassingPersonHoldsTheConvertedValues) {
  PersonEntry entry = Valid();
  // Leading zeros vanish in the conversion, so 000123 becomes 123; a street of 30 characters is
  // not refused but shortened to 25.
  entry.Texts[PersonField::kPostcode] = "000123";
  entry.Texts[PersonField::kStreet] = std::string(30, 's');
  const PersonCheck check = CheckPerson(entry, {1, 1, 2026});
  ASSERT_TRUE(check.Ok());
  EXPECT_EQ(check.Person.Lastname.View(), "Smith");
  EXPECT_EQ(check.Person.Street.View(), std::string(25, 's')) << "cut to the field";
  EXPECT_EQ(static_cast<std::int32_t>(check.Person.Postcode), 123);
  EXPECT_EQ(check.Person.GetBirthDate(), (BirthDate{7, 3, 1986}));
}

// A stored person read back as the form shows them passes again unchanged: what UPDATE and an
// import see of the book.
TEST(CheckPerson, TheEntryOfAStoredPersonPassesAsItIs) {
  DataItem item;
  item.Lastname = "Lee";
  item.Firstname = "Ann";
  item.Postcode = 0;
  item.Message = "hi";
  item.DayOfBirth = 29, item.MonthOfBirth = 2, item.YearOfBirth = 0;
  // EntryOf pads day and month to two digits and the year to four, but leaves the postcode
  // unpadded.
  const PersonEntry entry = EntryOf(item);
  EXPECT_EQ(entry.Texts[PersonField::kPostcode], "0");
  EXPECT_EQ(entry.DayText + "/" + entry.MonthText + "/" + entry.YearText, "29/02/0000");
  const PersonCheck check = CheckPerson(entry, {1, 1, 2000});
  ASSERT_TRUE(check.Ok()) << check.Message;
  // The four ring links follow at offsets 176 to 179 and are left out, since they are no part of
  // what a form holds.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&check.Person), 176),
            std::string(reinterpret_cast<const char*>(&item), 176));
}

}  // namespace
}  // namespace kinfolio
