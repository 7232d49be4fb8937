// The cards of the programs people move from, as those programs write them (the files in
// fixtures/), all holding the same four people: what arrives in each of the nine fields and what
// is said on standard error.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "exchange/import_plan.h"
#include "exchange/vcard.h"
#include "text/cp437.h"

namespace kinfolio::exchange {
namespace {

std::string Fixture(const std::string& name) {
  std::ifstream file(std::string(KINFOLIO_FIXTURES) + "/" + name, std::ios::binary);
  EXPECT_TRUE(file) << name;
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The nine fields of an item as UTF-8, joined by "|", the date as day/month/year.
std::string Fields(const DataItem& item) {
  const auto text = [](std::string_view cp437) { return Cp437ToUtf8(cp437); };
  return text(item.Lastname.View()) + "|" + text(item.Firstname.View()) + "|" +
         text(item.Street.View()) + "|" + text(item.Suburb.View()) + "|" +
         std::to_string(static_cast<std::int32_t>(item.Postcode)) + "|" +
         text(item.HomePhone.View()) + "|" + text(item.WorkPhone.View()) + "|" +
         std::to_string(item.DayOfBirth) + "/" + std::to_string(item.MonthOfBirth) + "/" +
         std::to_string(static_cast<std::uint16_t>(item.YearOfBirth)) + "|" +
         text(item.Message.View());
}

// The four people as every source gives them: Anna's "Ó" is a letter code page 437 lacks; her
// home number wins over her preferred mobile, her work number is labelled Office where the
// program labels it; Bob's home fax comes before his mobile, which becomes his home number, and
// his work number is labelled Business; Acme is a company's card, its one name the last name.
const std::string kAnna =
    "Olafsson|Anna María|Laugavegur 12|Reykjavík|101|+354 555 0101|+354 555 0202|12/4/1985|";
const std::string kAnnaLine =
    "Anna María Ólafsson: Last name has letters code page 437 lacks, stored as \"Olafsson\"";
const std::string kBob = "Smith|Bob|||0|+44 7700 900123|020 7946 0000|30/7/0|";
const std::string kAcme = "Acme Plumbing Ltd|-|||0||03 9555 7000|0/0/0|";
const std::string kJorg =
    "Müller|Jörg|Hauptstraße 5|Berlin|10115|+49 30 1234567||29/2/1996|Nachbar";

TEST(VCardSources, EveryFieldFromEachProgramsExport) {
  struct Source {
    const char* file;
    std::vector<std::string> people;  // in the order of the file
    std::vector<std::string> lines;   // on standard error
  };
  const std::string cake = "Met at the fair Bring cake";
  const std::string outlook_cake = "Met at the fair  Bring cake";  // CR and LF, two blanks
  const Source sources[] = {
      {"apple_contacts.vcf", {kAnna + cake, kBob, kAcme, kJorg}, {kAnnaLine}},
      {"android_21.vcf", {kAnna + cake, kBob, kAcme, kJorg}, {kAnnaLine}},
      {"android_30.vcf", {kAnna + cake, kBob, kAcme, kJorg}, {kAnnaLine}},
      // Outlook keeps no birthday without a year.
      {"outlook.vcf",
       {kAnna + outlook_cake, "Smith|Bob|||0|+44 7700 900123|020 7946 0000|0/0/0|", kAcme, kJorg},
       {kAnnaLine}},
      {"google_contacts.vcf", {kAnna + cake, kBob, kAcme, kJorg}, {kAnnaLine}},
  };
  for (const Source& source : sources) {
    const ReadResult read = ReadVCards(Fixture(source.file));
    ASSERT_TRUE(read.Ok()) << source.file << ": " << read.Error;
    const ImportPlan plan = PlanImport({}, read.Contacts, BirthDate{5, 3, 2026});
    std::vector<std::string> people;
    for (const DataItem& item : plan.Added) people.push_back(Fields(item));
    EXPECT_EQ(people, source.people) << source.file;
    std::vector<std::string> lines = read.Notes;
    lines.insert(lines.end(), plan.Lines.begin(), plan.Lines.end());
    EXPECT_EQ(lines, source.lines) << source.file;
  }
}

// Everything a read gave, as one text.
std::string Everything(const ReadResult& read) {
  std::string out = read.Error + "\n";
  for (const Contact& c : read.Contacts) {
    for (const std::string& field : c.Values) out += field + "|";
    out += "\n";
  }
  for (const std::string& line : read.Notes) out += line + "\n";
  return out;
}

// Cut in two at every place (a CR from its LF, a fold from its line, a soft break from what
// follows, the byte order mark itself), each file reads as it does whole.
TEST(VCardSources, ThePiecesAFileComesInChangeNothing) {
  for (const char* name : {"apple_contacts.vcf", "android_21.vcf", "android_30.vcf", "outlook.vcf",
                           "google_contacts.vcf"}) {
    const std::string file = "\xEF\xBB\xBF" + Fixture(name);
    const std::string whole = Everything(ReadVCards(file));
    for (std::size_t cut = 0; cut <= file.size(); ++cut) {
      VCardReader reader;
      reader.Feed(std::string_view(file).substr(0, cut));
      reader.Feed(std::string_view(file).substr(cut));
      ASSERT_EQ(Everything(reader.Finish()), whole) << name << " cut at " << cut;
    }
  }
}

}  // namespace
}  // namespace kinfolio::exchange
