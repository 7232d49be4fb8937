#include "exchange/csv.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "exchange/import_plan.h"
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

// A file of nobody is read, as an empty vCard file is: no people, no fault.
TEST(CsvRead, FilesOfNobody) {
  for (const std::string file :
       {"", "\r\n\r\n", "\xEF\xBB\xBF", "\xFF\xFE", "Last name,First name\r\n",
        "Last name;First name\r\n;\r\n;;\r\n\r\n"}) {
    const ReadResult read = ReadCsv(file);
    EXPECT_TRUE(read.Ok()) << file << ": " << read.Error;
    EXPECT_TRUE(read.Contacts.empty()) << file;
  }
}

TEST(CsvRead, RefusesAFileThatIsNotItsTableAsAWhole) {
  const std::string header =
      "Last name,First name,Street,Suburb,Postcode,Home phone,Work phone,Birthday,Message\r\n";
  struct Case {
    std::string file;
    const char* error;
  };
  const Case cases[] = {
      {header + "Lee,Ann,,,,,,,\r\nKim,Bo,,,\r\n", "line 3 has 5 fields, the header row 9"},
      {header + "Lee,Ann,,,,,,,,\r\n", "line 2 has 10 fields, the header row 9"},
      {header + "Lee,\"Ann,,,,,,,\r\nKim,Bo,,,,,,,\r\n", "the quoted field of line 2 never ends"},
      {header + "Lee,\"Ann\"x,,,,,,,\r\n", "line 2 has text after a closing quote"},
      {"Nom,Pr\xc3\xa9nom,T\xc3\xa9l\xc3\xa9phone\r\nLee,Ann,555\r\n",
       "its header row names no column a name is read from (\"Last name\", \"First name\", "
       "\"Name\", \"Display Name\" and the like), only \"Nom\", \"Pr\xc3\xa9nom\", "
       "\"T\xc3\xa9l\xc3\xa9phone\""},
      // The cause named, not the missing column: another separator, a spreadsheet's own file,
      // a file that is not text.
      {"Last name|First name|Birthday\r\nLee|Ann|1985-04-12\r\n",
       "its header row names no column a name is read from (\"Last name\", \"First name\", "
       "\"Name\", \"Display Name\" and the like), only \"Last name|First name|Birthday\": its "
       "columns seem to be separated by something other than a comma, a semicolon or a tab"},
      {std::string("PK\x03\x04\x14\0\x06\0", 8),
       "it is a ZIP archive, as a spreadsheet's own .xlsx or .ods file is, not CSV: save it from "
       "the spreadsheet as CSV"},
      {std::string("\x01\x02\0\0\xff", 5),
       "it holds NUL bytes, which no CSV text has: it is not a text file, or UTF-16 without its "
       "byte order mark"},
  };
  for (const Case& c : cases) {
    const ReadResult read = ReadCsv(c.file);
    EXPECT_EQ(read.Error, c.error) << c.file;
    EXPECT_TRUE(read.Contacts.empty()) << c.file;
  }
}

// A column a program fills in every row with a value that says nothing (Outlook's Gender,
// Sensitivity, Priority, Private and Anniversary) is not named as one the book has no place for;
// one row saying something names it.
TEST(CsvRead, ColumnsThatSayNothingAreNotNamed) {
  struct Case {
    const char* file;
    std::vector<std::string> notes;
  };
  const Case cases[] = {
      {"First Name,Last Name,Gender,Sensitivity,Priority,Private,Anniversary\n"
       "Ann,Lee,Unspecified,Normal,Normal,False,0/0/00\n"
       "Bo,Kim,,normal, Normal ,\"FALSE\",\n",
       {}},
      {"First Name,Last Name,Gender,Sensitivity,Private\n"
       "Ann,Lee,Unspecified,Normal,False\n"
       "Bo,Kim,Female,Normal,True\n",
       {"the book has no place for the columns \"Gender\" and \"Private\", left out"}},
      // The value is the column's own: "Normal" says something in another column.
      {"First Name,Last Name,Title,Gender\nAnn,Lee,Normal,Unspecified\n",
       {"the book has no place for the column \"Title\", left out"}},
  };
  for (const Case& c : cases) {
    const ReadResult read = ReadCsv(c.file);
    ASSERT_TRUE(read.Ok()) << c.file << ": " << read.Error;
    EXPECT_EQ(read.Contacts.at(0)[PersonField::kLastname], "Lee") << c.file;
    EXPECT_EQ(read.Notes, c.notes) << c.file;
  }
}

// The shapes of 8 MiB that cost most, read as an import reads them (a check, then row by row
// into the plan): each in linear time. A reader that is quadratic in the columns or keeps every
// row takes minutes or gigabytes here; a linear one takes a few tenths of a second at most, so the
// bound of five seconds (thirty under the sanitizers) leaves room for a slow or busy machine.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kTimeMargin = 30;  // a sanitized build runs several times slower
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
constexpr int kTimeMargin = 30;
#else
constexpr int kTimeMargin = 5;
#endif
#else
constexpr int kTimeMargin = 5;
#endif

TEST(CsvRead, WorstShapesOf8MiBInLinearTime) {
  constexpr std::size_t kSize = 8 * 1024 * 1024;
  const auto repeat = [](std::string_view piece, std::size_t bytes) {
    std::string text;
    text.reserve(bytes + piece.size());
    while (text.size() + piece.size() <= bytes) text += piece;
    return text;
  };
  const std::size_t repeats = kSize / 12;
  std::string known_column = repeat("Last name,", repeats * 10);
  known_column.back() = '\n';
  std::string row = repeat("L,", repeats * 2);
  row.back() = '\n';
  struct Case {
    const char* shape;
    std::string file;
    std::string error;
    int added;
    int seconds = 1;
  };
  const Case cases[] = {
      {"a header repeating a known column", known_column + row, "", 1},
      {"empty lines", "Last name\n" + std::string(kSize, '\n'), "", 0},
      {"CR alone", "Last name\r" + std::string(kSize, '\r'), "", 0},
      {"commas in a row", "Last name\n" + std::string(kSize, ','), "", 0},
      {"commas in the header", std::string(kSize, ','),
       "its header row names no column a name is read from (\"Last name\", \"First name\", "
       "\"Name\", \"Display Name\" and the like), only \"\", \"\", \"\", \"\", ...",
       0},
      // Half a million people, each fitted for the book and looked for in it (about half a
      // microsecond each, several under the sanitizers).
      {"tiny people", "Last name\n" + repeat("a\n", kSize / 8), "", 1, 5},
      {"doubled quotes", "Last name\n\"" + repeat("\"\"", kSize) + "\"\n", "", 1},
      {"numbered phones", repeat("Phone 7 - Value,", kSize / 2) + "Last name\n", "", 0},
      {"an unended quote", "Last name\n\"" + std::string(kSize, 'a'),
       "the quoted field of line 2 never ends", 0},
  };
  for (const Case& c : cases) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::string> notes;
    const Done checked = ReadCsv(c.file, {}, notes);
    const std::string error = checked ? std::string() : checked.Why();
    ImportPlanner planner({}, BirthDate{31, 12, 9999}, [](const std::string&) {});
    if (checked) {
      const Done read = ReadCsv(
          c.file,
          [&planner](Contact&& contact, std::vector<std::string>&& left_out) {
            planner.Add(contact, left_out);
          },
          notes);
      EXPECT_TRUE(read) << c.shape;
    }
    const ImportPlan plan = planner.Finish();
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(error, c.error) << c.shape;
    EXPECT_EQ(plan.Added.size(), static_cast<std::size_t>(c.added)) << c.shape;
    EXPECT_LT(took, std::chrono::seconds(c.seconds * kTimeMargin)) << c.shape;
  }
}

}  // namespace
}  // namespace kinfolio::exchange
