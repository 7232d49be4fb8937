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
    const ImportPlan plan = PlanImport({}, read.Contacts);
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
  const ImportPlan plan = PlanImport(book, file);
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
  const ImportPlan plan = PlanImport({}, file);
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
  const ImportPlan plan = PlanImport({}, file);
  EXPECT_EQ(SummaryLine(plan), "1 added, 0 skipped, 1 cut, 0 not added");
  const std::vector<std::string> expected = {
      "Anna Ólafsson-Þórðardóttir-Long: Last name has letters code page 437 lacks, stored as "
      "\"Olafsson-?órdardótti\"",
      "Anna Ólafsson-Þórðardóttir-Long: Last name cut to 20 characters, "
      "\"Olafsson-?órdardótti\"",
      "Anna Ólafsson-Þórðardóttir-Long: Home phone cut to 15 characters, \"+44 20 7946 095\"",
      "Anna Ólafsson-Þórðardóttir-Long: Message has letters code page 437 lacks, stored as "
      "\"5 ?\"",
      "Anna Ólafsson-Þórðardóttir-Long: Postcode \"SW1A 1AA\" is not a number up to 999999, "
      "stored as 0",
      "Anna Ólafsson-Þórðardóttir-Long: Birthday \"circa 1800\" is not a date the book can hold, "
      "stored as unknown",
  };
  EXPECT_EQ(plan.Lines, expected);
  const DataItem& item = plan.Added.at(0);
  EXPECT_EQ(item.Lastname.View(), "Olafsson-?\xa2rdard\xa2tti");  // ó is in code page 437
  EXPECT_EQ(static_cast<std::int32_t>(item.Postcode), 0);
  EXPECT_EQ(item.GetBirthDate(), BirthDate{});
}

}  // namespace
}  // namespace kinfolio::exchange
