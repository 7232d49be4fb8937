#include "exchange/csv.h"

#include <gtest/gtest.h>

#include <string>

#include "exchange/people.h"

namespace kinfolio::exchange {
namespace {

using testing::PersonItem;

TEST(CsvWrite, HeaderAndQuotedFields) {
  DataItem ann = PersonItem("Lee", "Ann", 12, 4, 0);
  ann.Street = "1 Long St, Flat \"B\"";
  ann.Postcode = 3053;
  DataItem jorg = PersonItem("M\x81ller", "J\x94rg", 29, 2, 1996);
  jorg.Message = "tea";
  const DataItem kim = PersonItem("Kim", "Bo");
  EXPECT_EQ(WriteCsv({ann, jorg, kim}),
            "Last name,First name,Street,Suburb,Postcode,Home phone,Work phone,Birthday,Message\r\n"
            "Lee,Ann,\"1 Long St, Flat \"\"B\"\"\",,3053,,,--04-12,\r\n"
            "Müller,Jörg,,,,,,1996-02-29,tea\r\n"
            "Kim,Bo,,,,,,,\r\n");
}

TEST(CsvRead, ColumnsByNameInAnyOrderAndCase) {
  const std::string file =
      "\xEF\xBB\xBF"
      "BIRTHDAY,first name, Last Name ,Email,Message\n"
      "1985-04-12,Ann,Lee,ann@example.org,\"two\nlines, and \"\"quotes\"\"\"\n"
      "--02-29,Bo,Kim,,\n"
      "\n";
  const ReadResult read = ReadCsv(file);
  ASSERT_TRUE(read.Ok()) << read.Error;
  ASSERT_EQ(read.Contacts.size(), 2u);
  EXPECT_EQ(read.Contacts[0][PersonField::kLastname], "Lee");
  EXPECT_EQ(read.Contacts[0][PersonField::kFirstname], "Ann");
  EXPECT_EQ(read.Contacts[0][PersonField::kBirthDate], "1985-04-12");
  EXPECT_EQ(read.Contacts[0][PersonField::kMessage], "two\nlines, and \"quotes\"");
  EXPECT_EQ(read.Contacts[1][PersonField::kBirthDate], "--02-29");
  EXPECT_TRUE(read.Contacts[1][PersonField::kStreet].empty());
}

TEST(CsvRead, RefusesAFileThatIsNotItsTableAsAWhole) {
  const std::string header =
      "Last name,First name,Street,Suburb,Postcode,Home phone,Work phone,Birthday,Message\r\n";
  struct Case {
    std::string file;
    const char* error;
  };
  const Case cases[] = {
      {"", "there is no header row in it"},
      {header + "Lee,Ann,,,,,,,\r\nKim,Bo,,,\r\n", "line 3 has 5 fields, the header row 9"},
      {header + "Lee,Ann,,,,,,,,\r\n", "line 2 has 10 fields, the header row 9"},
      {header + "Lee,\"Ann,,,,,,,\r\nKim,Bo,,,,,,,\r\n", "the quoted field of line 2 never ends"},
      {header + "Lee,\"Ann\"x,,,,,,,\r\n", "line 2 has text after a closing quote"},
      {"Name,Phone\r\nAnn Lee,555\r\n",
       "its header row names neither \"Last name\" nor \"First name\""},
      {std::string("\0\x01\x02\xff\xfe", 5),
       "its header row names neither \"Last name\" nor \"First name\""},
  };
  for (const Case& c : cases) {
    const ReadResult read = ReadCsv(c.file);
    EXPECT_EQ(read.Error, c.error) << c.file;
    EXPECT_TRUE(read.Contacts.empty()) << c.file;
  }
}

}  // namespace
}  // namespace kinfolio::exchange
