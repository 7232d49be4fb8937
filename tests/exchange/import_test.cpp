#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/csv.h"
#include "exchange/import_plan.h"
#include "exchange/people.h"
#include "exchange/vcard.h"

namespace kinfolio::exchange {
namespace {

using testing::FullPeople;
using testing::MakeContact;

constexpr PersonField kLast = PersonField::kLastname;
constexpr PersonField kFirst = PersonField::kFirstname;
constexpr PersonField kBirth = PersonField::kBirthDate;

// The last day the book can hold: every date of birth is before it.
constexpr BirthDate kLastDay{31, 12, 9999};
using testing::PersonBytes;
using testing::PersonItem;

// Export and import into an empty book give the same people, byte for byte, in both formats.
TEST(RoundTrip, FullBookThroughEachFormat) {
  const std::vector<DataItem> book = FullPeople();
  struct Format {
    const char* name;
    std::string (*write)(const std::vector<DataItem>&);
    ReadResult (*read)(std::string_view);
  };
  const Format formats[] = {{"vcard", WriteVCards, ReadVCards}, {"csv", WriteCsv, ReadCsv}};
  for (const Format& format : formats) {
    const ReadResult read = format.read(format.write(book));
    ASSERT_TRUE(read.Ok()) << format.name << ": " << read.Error;
    const ImportPlan plan = PlanImport({}, read.Contacts, kLastDay);
    EXPECT_EQ(SummaryLine(plan), "255 added, 0 skipped, 0 cut, 0 not added") << format.name;
    EXPECT_TRUE(plan.Lines.empty()) << format.name << ": " << plan.Lines.front();
    ASSERT_EQ(plan.Added.size(), book.size()) << format.name;
    for (std::size_t i = 0; i < book.size(); ++i) {
      ASSERT_EQ(PersonBytes(plan.Added[i]), PersonBytes(book[i])) << format.name << " " << i;
    }
  }
}

TEST(ImportPlan, SkipsPeopleTheBookHoldsAndCountsThoseWithoutRoom) {
  std::vector<DataItem> book;
  for (int i = 0; i < kMaxItems - 2; ++i) {
    book.push_back(PersonItem("P" + std::to_string(i), "X", 1, 1, 1990));
  }
  book.push_back(PersonItem("Lee", "Ann", 12, 4, 1985));
  const std::vector<Contact> file = {
      MakeContact({{kLast, "Lee"}, {kFirst, "Ann"}, {kBirth, "19850412"}}),  // in the book
      MakeContact({{kLast, "Lee"}, {kFirst, "Ann"}, {kBirth, "--0412"}}),    // another date
      MakeContact({{kLast, "Lee"}, {kFirst, "Ann"}, {kBirth, "--04-12"}}),   // the one before
      MakeContact({{kLast, "Kim"}, {kFirst, "Bo"}}),                         // no room left
      MakeContact({{PersonField::kStreet, "nobody's street"}}),
  };
  const ImportPlan plan = PlanImport(book, file, kLastDay);
  EXPECT_EQ(SummaryLine(plan), "1 added, 2 skipped, 0 cut, 2 not added");
  ASSERT_EQ(plan.Added.size(), 1u);
  EXPECT_EQ(plan.Added[0].YearOfBirth, 0);
  EXPECT_EQ(plan.Lines, (std::vector<std::string>{"Ann Lee: skipped, already in the book",
                                                  "Ann Lee: skipped, already earlier in the file",
                                                  "Bo Kim: not added, the book is full",
                                                  "person 5 of the file has no name",
                                                  "the book is full at 255 people"}));
}

// Into an empty book a file of 258 people: the three beyond 255 are each named, also one that
// comes twice, and nobody is skipped for being like a person who was left out.
TEST(ImportPlan, NamesEveryPersonLeftOutBeyondTheFullBook) {
  std::vector<Contact> file;
  for (int i = 0; i < kMaxItems; ++i) {
    file.push_back(MakeContact({{kLast, "P" + std::to_string(i)}, {kFirst, "X"}}));
  }
  file.push_back(MakeContact({{kLast, "Smith"}, {kFirst, "John"}}));
  file.push_back(MakeContact({{kLast, "Sm\x01ith"}}));  // a control character is shown as "?"
  file.push_back(MakeContact({{kLast, "Smith"}, {kFirst, "John"}}));
  const ImportPlan plan = PlanImport({}, file, kLastDay);
  EXPECT_EQ(SummaryLine(plan), "255 added, 0 skipped, 0 cut, 3 not added");
  EXPECT_EQ(plan.Lines,
            (std::vector<std::string>{
                "John Smith: not added, the book is full", "Sm?ith: not added, the book is full",
                "John Smith: not added, the book is full", "the book is full at 255 people"}));
}

TEST(ImportPlan, SaysWhatDidNotFitAndStillAddsThePerson) {
  const std::vector<Contact> file = {MakeContact({
      {kLast, "Ólafsson-Þórðardóttir-Long"},
      {kFirst, "Anna"},
      {PersonField::kPostcode, "SW1A 1AA"},
      {PersonField::kHomePhone, "+44 20 7946 0958 ext 12"},
      {kBirth, "circa 1800"},
      {PersonField::kMessage, "5 €"},
  })};
  const ImportPlan plan = PlanImport({}, file, kLastDay);
  EXPECT_EQ(SummaryLine(plan), "1 added, 0 skipped, 1 cut, 0 not added");
  const std::vector<std::string> expected = {
      "Anna Ólafsson-Þórðardóttir-Long: Last name has letters code page 437 lacks, stored as "
      "\"Olafsson-Thórdardótt\"",
      "Anna Ólafsson-Þórðardóttir-Long: Last name cut to 20 characters, "
      "\"Olafsson-Thórdardótt\"",
      // A phone number is never cut: that would be another number.
      "Anna Ólafsson-Þórðardóttir-Long: Home phone \"+44 20 7946 0958 ext 12\" is longer than 15 "
      "characters even without blanks, dots and dashes, left empty",
      "Anna Ólafsson-Þórðardóttir-Long: Message has letters code page 437 lacks, stored as "
      "\"5 ?\"",
      "Anna Ólafsson-Þórðardóttir-Long: Postcode \"SW1A 1AA\" is not a number up to 999999, "
      "stored as 0",
      "Anna Ólafsson-Þórðardóttir-Long: Birthday \"circa 1800\" is not a date the book can hold, "
      "stored as unknown",
  };
  EXPECT_EQ(plan.Lines, expected);
  const DataItem& item = plan.Added.at(0);
  EXPECT_EQ(item.Lastname.View(), "Olafsson-Th\xa2rdard\xa2tt");  // ó is in code page 437
  EXPECT_EQ(static_cast<std::int32_t>(item.Postcode), 0);
  EXPECT_EQ(item.HomePhone.View(), "");
  EXPECT_EQ(item.GetBirthDate(), BirthDate{});
}

struct FitCase {
  std::string_view what;
  PersonField field;
  std::string_view text;    // as the file has it
  std::string_view stored;  // the field's text in the book (the postcode in decimal)
  std::string_view line;    // the line on standard error after "Ann Lee: ", empty for none
};

// A telephone number arrives whole or not at all; a postcode that is not the same number is
// named.
TEST(FitContact, PhoneNumbersAndPostcodes) {
  using F = PersonField;
  const FitCase kCases[] = {
      {"a number that fits", F::kHomePhone, "+44 20 7946 09", "+44 20 7946 09", ""},
      {"fits without its blanks", F::kHomePhone, "+44 20 7946 0958", "+442079460958",
       "Home phone written without blanks, dots and dashes to fit 15 characters, "
       "\"+442079460958\""},
      {"dots and dashes go too", F::kWorkPhone, "+1-212-555.0199 99", "+1212555019999",
       "Work phone written without blanks, dots and dashes to fit 15 characters, "
       "\"+1212555019999\""},
      {"too long even so", F::kWorkPhone, "+44 (0)20 7946 0958 x1", "",
       "Work phone \"+44 (0)20 7946 0958 x1\" is longer than 15 characters even without "
       "blanks, dots and dashes, left empty"},
      {"exactly 15", F::kHomePhone, "123456789012345", "123456789012345", ""},
      {"a postcode", F::kPostcode, "3053", "3053", ""},
      {"leading zeros", F::kPostcode, "02108", "2108",
       "Postcode \"02108\" stored as the number 2108, without its leading zeros"},
      {"zero alone is the same number", F::kPostcode, "0", "0", ""},
      {"not a number", F::kPostcode, "NW1 6XE", "0",
       "Postcode \"NW1 6XE\" is not a number up to 999999, stored as 0"},
      {"too large", F::kPostcode, "1000000", "0",
       "Postcode \"1000000\" is not a number up to 999999, stored as 0"},
  };
  for (const FitCase& c : kCases) {
    SCOPED_TRACE(std::string(c.what));
    Contact contact = MakeContact({{kLast, "Lee"}, {kFirst, "Ann"}});
    contact[c.field] = c.text;
    const FittedPerson person = FitContact(contact);
    EXPECT_EQ(FieldText(person.Item, c.field), c.stored);
    if (c.line.empty()) {
      EXPECT_TRUE(person.Problems.empty()) << person.Problems.front();
    } else {
      EXPECT_EQ(person.Problems, (std::vector<std::string>{"Ann Lee: " + std::string(c.line)}));
    }
  }
}

// An import stores only people the form would take, so that UPDATE can change every one of them.
TEST(ImportPlan, TakesOnlyPeopleTheFormWouldTake) {
  const std::vector<Contact> file = {
      MakeContact({{kFirst, "Oma"}, {kBirth, "--0505"}}),  // one first name
      MakeContact({{kLast, "Acme Plumbing Ltd"}}),         // a company as one name
      MakeContact({{kLast, "Kim"}, {kFirst, "Bo"}, {kBirth, "2031-05-05"}}),   // after today
      MakeContact({{kLast, "Lee"}, {kFirst, "Ann"}, {kBirth, "2026-03-05"}}),  // today
      MakeContact({{kLast, "   "}, {kFirst, "Blank"}}),                        // blanks are no name
      MakeContact({{kLast, "Ray"}, {kFirst, "   "}}),
  };
  const ImportPlan plan = PlanImport({}, file, {5, 3, 2026});
  EXPECT_EQ(SummaryLine(plan), "5 added, 0 skipped, 0 cut, 1 not added");
  EXPECT_EQ(
      plan.Lines,
      (std::vector<std::string>{"Bo Kim: not added, [012] - This birthday has not occurred yet"}));
  ASSERT_EQ(plan.Added.size(), 5u);
  const auto names = [&plan](std::size_t i) {
    return std::string(plan.Added[i].Lastname.View()) + "|" +
           std::string(plan.Added[i].Firstname.View());
  };
  EXPECT_EQ(names(0), "Oma|-");
  EXPECT_EQ(names(1), "Acme Plumbing Ltd|-");
  EXPECT_EQ(names(2), "Lee|Ann");
  EXPECT_EQ(names(3), "Blank|-");
  EXPECT_EQ(names(4), "Ray|-");
}

// The hyphen of a one-name person is written back as no first name, so that an export and an
// import (or a sync) of such a person see no change, and a book that held her before with no
// first name at all skips her.
TEST(ImportPlan, AOneNamePersonGoesOutWithoutTheHyphenAndComesBackTheSame) {
  DataItem oma = PersonItem("Oma", "-", 5, 5, 0);
  const Contact out = ContactOf(oma);
  EXPECT_EQ(out[kFirst], "");
  EXPECT_EQ(FullName(oma), "Oma");
  EXPECT_EQ(WriteCsv({oma}).substr(WriteCsv({}).size()), "Oma,,,,,,,--05-05,\r\n");
  const std::string card = WriteVCards({oma});
  EXPECT_NE(card.find("\r\nFN:Oma\r\nN:Oma;;;;\r\n"), std::string::npos) << card;

  for (const ReadResult& read : {ReadCsv(WriteCsv({oma})), ReadVCards(card)}) {
    const ImportPlan plan = PlanImport({}, read.Contacts, kLastDay);
    ASSERT_EQ(plan.Added.size(), 1u);
    EXPECT_EQ(PersonBytes(plan.Added[0]), PersonBytes(oma));
    EXPECT_EQ(SummaryLine(PlanImport({oma}, read.Contacts, kLastDay)),
              "0 added, 1 skipped, 0 cut, 0 not added");
    EXPECT_EQ(SummaryLine(PlanImport({PersonItem("Oma", "", 5, 5, 0)}, read.Contacts, kLastDay)),
              "0 added, 1 skipped, 0 cut, 0 not added");
  }
}

}  // namespace
}  // namespace kinfolio::exchange
