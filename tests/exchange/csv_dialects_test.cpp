// The CSV files of the programs people move from, as those programs write them, with the same
// three people: what arrives in each of the book's nine fields and what is said on standard error.

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "exchange/csv.h"
#include "exchange/import_plan.h"
#include "text/cp437.h"

namespace kinfolio::exchange {
namespace {

std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(KINFOLIO_FIXTURES) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The nine fields of an item as UTF-8, the birthday as day/month/year.
std::array<std::string, 9> Fields(const DataItem& item) {
  return {Cp437ToUtf8(item.Lastname.View()),
          Cp437ToUtf8(item.Firstname.View()),
          Cp437ToUtf8(item.Street.View()),
          Cp437ToUtf8(item.Suburb.View()),
          std::to_string(static_cast<std::int32_t>(item.Postcode)),
          Cp437ToUtf8(item.HomePhone.View()),
          Cp437ToUtf8(item.WorkPhone.View()),
          std::to_string(item.DayOfBirth) + "/" + std::to_string(item.MonthOfBirth) + "/" +
              std::to_string(item.YearOfBirth),
          Cp437ToUtf8(item.Message.View())};
}

// A file read as the import reads it, row by row into the plan: the plan and every line said,
// the notes about the file first.
struct Imported {
  std::string Error;
  ImportPlan Plan;
  std::vector<std::string> Lines;
};

Imported Import(std::string_view file) {
  Imported imported;
  // A fixed today, later than every birth date of the files.
  ImportPlanner planner({}, BirthDate{5, 3, 2026},
                        [&imported](const std::string& line) { imported.Lines.push_back(line); });
  std::vector<std::string> notes;
  const Done read = ReadCsv(
      file,
      [&planner](Contact&& contact, std::vector<std::string>&& left_out) {
        planner.Add(contact, left_out);
      },
      notes);
  if (!read) imported.Error = read.Why();
  imported.Plan = planner.Finish();
  imported.Lines.insert(imported.Lines.begin(), notes.begin(), notes.end());
  return imported;
}

using Person = std::array<std::string, 9>;
const Person kAnn = {"Lee",          "Ann",       "1 Long St, Flat 2",
                     "Carlton",      "3053",      "03 9347 1234",
                     "03 9650 5678", "12/4/1985", "met at school, \"Lee\" family"};
const Person kJorg = {"Müller",       "Jörg", "Hauptstraße 5", "München", "80331",
                      "0171 2345678", "",     "29/2/1996",     "Grüße"};
const Person kBo = {"Kim", "Bo", "12 Beacon St", "Boston", "2108", "", "617 555 0100", "0/0/0", ""};

// What is said of the three people where a program's file holds more than the book can.
const std::vector<std::string> kLeftOut = {
    "Ann Lee: the mobile number \"0412 345 678\" is left out, the book holds a home and a work "
    "number",
    "Jörg Müller: the fax number \"089 1234 99\" is left out, the book holds a home and a work "
    "number",
    "Bo Kim: the work address \"1 Main St, Cambridge, 2139\" is left out, the book holds one "
    "address",
};

std::vector<std::string> With(std::string note) {
  std::vector<std::string> lines = {std::move(note)};
  lines.insert(lines.end(), kLeftOut.begin(), kLeftOut.end());
  return lines;
}

TEST(CsvDialects, EveryProgramsFileGivesTheSamePeople) {
  struct Case {
    const char* file;
    std::vector<std::string> lines;  // said on standard error, without "Kinfolio: "
  };
  const Case cases[] = {
      {"google.csv",
       With("the book has no place for the columns \"Labels\", \"E-mail 1 - Label\", \"E-mail 1 "
            "- Value\", \"Address 1 - Formatted\" and \"Address 2 - Formatted\", left out")},
      {"google_old.csv",  // UTF-16LE
       With("the book has no place for the columns \"Group Membership\", \"E-mail 1 - Type\", "
            "\"E-mail 1 - Value\", \"Address 1 - Formatted\" and \"Address 2 - Formatted\", left "
            "out")},
      // Windows-1252, every field quoted, 0/0/00 for no date; Anniversary, Gender, Priority,
      // Private and Sensitivity filled in every row with the values that say nothing.
      {"outlook.csv",
       With("the book has no place for the columns \"E-mail Address\", \"E-mail Type\", \"E-mail "
            "Display Name\" and \"Initials\", left out")},
      {"outlook_web.csv",  // UTF-8 with a byte order mark
       With("the book has no place for the column \"E-mail Address\", left out")},
      {"thunderbird.csv",  // LF, a comma after every line's last field, three birthday columns
       With("the book has no place for the column \"Primary Email\", left out")},
      {"kinfolio.csv", {}},
      {"excel_utf8_bom.csv", {}},
      {"excel_windows1252.csv", {}},
      {"excel_semicolons.csv", {}},  // D.M.YYYY
      {"excel_mac_cr.csv", {}},      // CR alone, Mac OS Roman
      {"excel_utf16.txt", {}},       // UTF-16LE, tabs
  };
  for (const Case& c : cases) {
    const Imported imported = Import(Fixture(c.file));
    ASSERT_EQ(imported.Error, "") << c.file;
    const ImportPlan& plan = imported.Plan;
    EXPECT_EQ(imported.Lines, c.lines) << c.file;
    ASSERT_EQ(plan.Added.size(), 3u) << c.file;
    EXPECT_EQ(Fields(plan.Added[0]), kAnn) << c.file;
    EXPECT_EQ(Fields(plan.Added[1]), kJorg) << c.file;
    EXPECT_EQ(Fields(plan.Added[2]), kBo) << c.file;
  }
}

// The choices inside one row: which number and address a person keeps, and how a person without
// a last and first name is named.
TEST(CsvDialects, NumbersAddressesAndNames) {
  struct Case {
    const char* file;
    Person person;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      // Google's " ::: " between two numbers of one label; the preferred one ("* ") first.
      {"First Name,Last Name,Phone 1 - Label,Phone 1 - Value,Phone 2 - Label,Phone 2 - Value\n"
       "Ann,Lee,Mobile,0412 345 678 ::: 0499 000 111,* Mobile,0400 222 333\n",
       {"Lee", "Ann", "", "", "0", "0400 222 333", "0412 345 678", "0/0/0", ""},
       {"Ann Lee: the mobile number \"0499 000 111\" is left out, the book holds a home and a "
        "work number"}},
      // A custom label naming work; a pager never.
      {"First Name,Last Name,Phone 1 - Label,Phone 1 - Value,Phone 2 - Label,Phone 2 - Value\n"
       "Ann,Lee,Office,03 9650 5678,Pager,1234\n",
       {"Lee", "Ann", "", "", "0", "", "03 9650 5678", "0/0/0", ""},
       {"Ann Lee: the pager number \"1234\" is left out, the book holds a home and a work "
        "number"}},
      // Outlook's primary number, also given as the home number, is not named twice.
      {"First Name,Last Name,Home Phone,Primary Phone,Home Street,Home Street 2,Business City\n"
       "Ann,Lee,555 0101,555 0101,1 Long St,Flat 2,\n",
       {"Lee", "Ann", "1 Long St, Flat 2", "", "0", "555 0101", "", "0/0/0", ""},
       {}},
      // A work address alone is the address.
      {"First Name,Last Name,Business Street,Business City,Business Postal Code\n"
       "Ann,Lee,1 Main St,Cambridge,2139\n",
       {"Lee", "Ann", "1 Main St", "Cambridge", "2139", "", "", "0/0/0", ""},
       {}},
      // Thunderbird's display name when the first and last names are empty; a company alone.
      {"First Name,Last Name,Display Name,Organization,Birth Year,Birth Month,Birth Day\n"
       ",,Ann Marie Lee,,,4,12\n"
       ",,,Acme Plumbing Ltd,,,\n",
       {"Lee", "Ann Marie", "", "", "0", "", "", "12/4/0", ""},
       {}},
  };
  for (const Case& c : cases) {
    const Imported imported = Import(c.file);
    ASSERT_EQ(imported.Error, "") << c.file;
    const ImportPlan& plan = imported.Plan;
    ASSERT_FALSE(plan.Added.empty()) << c.file;
    EXPECT_EQ(Fields(plan.Added[0]), c.person) << c.file;
    EXPECT_EQ(imported.Lines, c.lines) << c.file;
    if (plan.Added.size() > 1) {
      EXPECT_EQ(Cp437ToUtf8(plan.Added[1].Lastname.View()), "Acme Plumbing Ltd") << c.file;
    }
  }
}

}  // namespace
}  // namespace kinfolio::exchange
