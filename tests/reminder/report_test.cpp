#include "reminder/report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interactive/book_session.h"
#include "platform/program_end.h"
#include "reminder/report_book.h"
#include "store/book.h"
#include "store/book_file.h"
#include "store/store_support.h"
#include "support/book_fixture.h"
#include "support/fakes.h"

namespace kinfolio {
namespace {

using testing::AddPerson;
using testing::FakeLineConsole;
using testing::FakeSystemTest;
using testing::Person;
using testing::TableBytes;
using testing::WriteFileBytes;

// Runs the report over a book written to a real data file, as the program does, and ends the
// program so the exit handler closes the file and writes its line break.
class ReportTest : public FakeSystemTest {
 protected:
  void SetUp() override { DataFileName = folder_.File("KINFOLIO.DAT"); }

  void WriteBook(const std::vector<Person>& people) {
    ResetItemTable();
    for (const Person& person : people) AddPerson(person);
    WriteFileBytes(DataFileName, TableBytes(1 + Header().LiveCount + Header().FreeCount));
    ResetItemTable();
  }

  // The report's lines on the given date, the exit handler's final line break included.
  std::vector<std::string> Run(const std::vector<Person>& people, platform::Date today, int days) {
    WriteBook(people);
    sys.clock.today = today;
    OpenForReport();
    ReminderReport(static_cast<std::uint8_t>(days));
    EXPECT_PROGRAM_ENDS(platform::EndProgram());
    return sys.line.OutLines();
  }

  // The names of the listed people, in the order of their lines.
  std::vector<std::string> Listed(const std::vector<Person>& people, platform::Date today,
                                  int days) {
    std::vector<std::string> names;
    for (const std::string& line : Run(people, today, days)) {
      if (line.starts_with("    ")) names.push_back(line.substr(4, line.find(',') - 4));
    }
    return names;
  }

  testing::TempFolder folder_;
};

TEST_F(ReportTest, ListsTheWindowWithHeadingColoursGreetingAndSummary) {
  const std::vector<std::string> lines = Run(
      {
          {"Smith", "John", 7, 3, 1986},
          {"Early", "Too", 4, 3, 1980},
          {"Lee", "Ann", 5, 3, 1996},
          {"Late", "Too", 13, 3, 1980},
      },
      {2026, 3, 5, 4}, 7);
  const std::vector<std::string> expected = {
      "",
      "Scanning from the 5'th of March forward 7 days...",
      "    Ann Lee, Happy 30'th birthday.",
      "    John Smith, 7'th of March - 40 years.",
      "2 birthdays found.",
      "",
  };
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(sys.speaker.Beeps(), 1);

  std::vector<std::pair<int, std::string>> coloured;
  for (const FakeLineConsole::Segment& segment : sys.line.segments) {
    if (segment.foreground >= 0) {
      EXPECT_EQ(segment.background, 0) << segment.text;
      coloured.emplace_back(segment.foreground, segment.text);
    }
  }
  const std::vector<std::pair<int, std::string>> expected_colours = {
      {5, "Scanning from the 5'th of March forward 7 days...\n"},
      {14, "    Ann Lee, Happy 30'th birthday.\n"},
      {3, "    John Smith, 7'th of March - 40 years.\n"},
      {6, "2 birthdays found.\n"},
  };
  EXPECT_EQ(coloured, expected_colours);
}

struct WindowCase {
  const char* title;
  platform::Date today;
  int days;
  std::vector<Person> people;
  std::vector<std::string> listed;
};

TEST_F(ReportTest, WindowCoversTodayAndTheNextDaysWrappingAtDay365) {
  const std::vector<WindowCase> cases = {
      {"both ends included",
       {2026, 3, 5, 4},
       7,
       {{"a", "4.3", 4, 3, 1990},
        {"a", "5.3", 5, 3, 1990},
        {"a", "12.3", 12, 3, 1990},
        {"a", "13.3", 13, 3, 1990}},
       {"5.3 a", "12.3 a"}},
      {"30 December wraps to 1 January",
       {2026, 12, 30, 3},
       1,
       {{"a", "2.1", 2, 1, 1990},
        {"a", "1.1", 1, 1, 1990},
        {"a", "29.12", 29, 12, 1990},
        {"a", "30.12", 30, 12, 1990},
        {"a", "31.12", 31, 12, 1990}},
       {"30.12 a", "31.12 a", "1.1 a"}},
      {"31 December runs to 8 January",
       {2026, 12, 31, 4},
       7,
       {{"a", "9.1", 9, 1, 1990},
        {"a", "8.1", 8, 1, 1990},
        {"a", "1.1", 1, 1, 1990},
        {"a", "30.12", 30, 12, 1990},
        {"a", "31.12", 31, 12, 1990}},
       {"31.12 a", "1.1 a", "8.1 a"}},
      {"20 December plus 10 ends at day 365 without 31 December",
       {2026, 12, 20, 0},
       10,
       {{"a", "1.1", 1, 1, 1990},
        {"a", "19.12", 19, 12, 1990},
        {"a", "20.12", 20, 12, 1990},
        {"a", "30.12", 30, 12, 1990},
        {"a", "31.12", 31, 12, 1990}},
       {"20.12 a", "30.12 a"}},
      {"29 February reached from 28 February",
       {2026, 2, 28, 6},
       1,
       {{"a", "29.2", 29, 2, 1992}, {"a", "1.3", 1, 3, 1992}},
       {"29.2 a"}},
      {"29 February is before 1 March in every year",
       {2026, 3, 1, 0},
       7,
       {{"a", "29.2", 29, 2, 1992}, {"a", "1.3", 1, 3, 1992}},
       {"1.3 a"}},
      {"255 days from 1 January end at day 256",
       {2026, 1, 1, 4},
       255,
       {{"a", "13.9", 13, 9, 1990}, {"a", "12.9", 12, 9, 1990}, {"a", "1.1", 1, 1, 1990}},
       {"1.1 a", "12.9 a"}},
      {"wrapping window with nothing after today",
       {2026, 12, 28, 1},
       10,
       {{"a", "5.1", 5, 1, 1990}, {"a", "9.1", 9, 1, 1990}, {"a", "6.6", 6, 6, 1990}},
       {"5.1 a"}},
  };
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(c.title);
    sys.line.out.clear();
    EXPECT_EQ(Listed(c.people, c.today, c.days), c.listed);
  }
}

TEST_F(ReportTest, TwentyNinthOfFebruaryIsListedButNeverGreetedInACommonYear) {
  const std::vector<std::string> lines = Run({{"Leap", "Lou", 29, 2, 1992}}, {2026, 2, 28, 6}, 1);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[2], "    Lou Leap, 29'th of February - 34 years.");
  EXPECT_EQ(sys.speaker.Beeps(), 0);
}

struct SummaryCase {
  const char* title;
  platform::Date today;
  int days;
  std::vector<Person> people;
  std::vector<std::string> after_heading;  // the lines after the heading, without the final break
};

TEST_F(ReportTest, UndatedItemsAreNeverListedAndTheSummaryCountsDatedLinesOnly) {
  const std::vector<SummaryCase> cases = {
      {"one found",
       {2026, 6, 1, 1},
       7,
       {{"Smith", "Jo", 3, 6, 2000}, {"None", "No", 0, 0, 0}},
       {"    Jo Smith, 3'rd of June - 26 years.", "1 birthday found."}},
      {"undated skipped inside a wrapped stretch",
       {2026, 12, 31, 4},
       7,
       {{"Smith", "Jo", 2, 1, 2000}, {"None", "No", 0, 0, 0}},
       {"    Jo Smith, 2'nd of January - 26 years.", "1 birthday found."}},
      {"only undated items in a wrapped stretch",
       {2026, 12, 31, 4},
       7,
       {{"Smith", "Jo", 15, 6, 2000}, {"None", "No", 0, 0, 0}},
       {"0 birthdays found."}},
      {"nothing in a wrapping window",
       {2026, 12, 31, 4},
       7,
       {{"Smith", "Jo", 15, 6, 2000}},
       {"No birthday's found."}},
      {"nothing in a plain window, undated items present",
       {2026, 3, 5, 4},
       7,
       {{"None", "No", 0, 0, 0}, {"Smith", "Jo", 15, 6, 2000}},
       {"No birthday's found."}},
      {"nothing from today on in a plain window",
       {2026, 11, 1, 0},
       7,
       {{"Smith", "Jo", 15, 6, 2000}},
       {"No birthday's found."}},
  };
  for (const SummaryCase& c : cases) {
    SCOPED_TRACE(c.title);
    sys.line.out.clear();
    std::vector<std::string> lines = Run(c.people, c.today, c.days);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.back(), "");
    const std::vector<std::string> after(lines.begin() + 2, lines.end() - 1);
    EXPECT_EQ(after, c.after_heading);
  }
}

TEST_F(ReportTest, NoneFoundLineIsYellow) {
  Run({{"Smith", "Jo", 15, 6, 2000}}, {2026, 3, 5, 4}, 7);
  ASSERT_FALSE(sys.line.segments.empty());
  bool seen = false;
  for (const FakeLineConsole::Segment& segment : sys.line.segments) {
    if (segment.text == "No birthday's found.\n") {
      seen = true;
      EXPECT_EQ(segment.foreground, 14);
      EXPECT_EQ(segment.background, 0);
    }
  }
  EXPECT_TRUE(seen);
}

TEST_F(ReportTest, BirthTodaySameDayRingOrderAndFutureYear) {
  const std::vector<std::string> lines = Run(
      {
          {"Young", "Yan", 7, 3, 1990},
          {"Old", "Ola", 7, 3, 1950},
          {"Mid", "Mia", 7, 3, 1970},
          {"New", "Baby", 5, 3, 2026},
          {"Ahead", "Al", 6, 3, 2027},
      },
      {2026, 3, 5, 4}, 7);
  const std::vector<std::string> expected = {
      "",
      "Scanning from the 5'th of March forward 7 days...",
      "    Baby New, My congratulations mum and dad, all the best for the baby.",
      "    Al Ahead, 6'th of March - 65535 years.",
      "    Ola Old, 7'th of March - 76 years.",
      "    Mia Mid, 7'th of March - 56 years.",
      "    Yan Young, 7'th of March - 36 years.",
      "5 birthdays found.",
      "",
  };
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(sys.speaker.Beeps(), 1);
}

// Forty-five people between 5 and 11 March.
std::vector<Person> FortyFive() {
  static std::vector<std::string> names;
  names.clear();
  for (int i = 0; i < 45; ++i) names.push_back("P" + std::to_string(100 + i));
  std::vector<Person> people;
  for (int i = 0; i < 45; ++i) people.push_back({names[i], "N", 5 + i / 7, 3, 1900 + i});
  return people;
}

TEST_F(ReportTest, PausesBeforeThe20thAnd40thLineUntilEnter) {
  sys.line.can_pause = true;
  sys.line.pause_keys = {'x', ' ', 13, 13};
  const std::vector<std::string> lines = Run(FortyFive(), {2026, 3, 4, 3}, 7);
  EXPECT_TRUE(sys.line.pause_keys.empty());
  const std::string prompt = "[ Press Enter to continue ]\r";
  // Heading at index 1, item k (1-based) at index 1 + k.
  ASSERT_EQ(lines.size(), 2u + 45u + 2u);
  for (int k = 1; k <= 45; ++k) {
    const std::string& line = lines[static_cast<std::size_t>(1 + k)];
    const bool paused = k == 20 || k == 40;
    EXPECT_EQ(line.starts_with(prompt), paused) << "line " << k << ": " << line;
    EXPECT_EQ(line.ends_with(" years."), true) << line;
  }
  EXPECT_EQ(lines[47], "45 birthdays found.");
  int green = 0;
  for (const FakeLineConsole::Segment& segment : sys.line.segments) {
    if (segment.text.starts_with("[ Press")) {
      ++green;
      EXPECT_EQ(segment.foreground, 2);
    }
  }
  EXPECT_EQ(green, 2);
}

TEST_F(ReportTest, NoPauseWithoutATerminal) {
  sys.line.can_pause = false;
  const std::vector<std::string> lines = Run(FortyFive(), {2026, 3, 4, 3}, 7);
  for (const std::string& line : lines) EXPECT_EQ(line.find("Press Enter"), std::string::npos);
  ASSERT_EQ(lines.size(), 2u + 45u + 2u);
  EXPECT_EQ(lines[47], "45 birthdays found.");
}

// A pause whose terminal goes away ends the program instead of waiting.
class GoneAtPause : public FakeLineConsole {
 public:
  bool CanPause() override { return true; }
  platform::KeyByte ReadPauseKey() override {
    ++reads;
    return {platform::ReadStatus::kGone, 0};
  }
  int reads = 0;
};

TEST_F(ReportTest, PauseEndsTheProgramWhenTheTerminalIsGone) {
  GoneAtPause line;
  platform::Sys().line = &line;
  WriteBook(FortyFive());
  sys.clock.today = {2026, 3, 4, 3};
  OpenForReport();
  EXPECT_PROGRAM_ENDS(ReminderReport(7));
  EXPECT_EQ(line.reads, 1);
  EXPECT_EQ(line.OutLines().size(),
            2u + 19u + 1u);  // heading, 19 lines, prompt and the final break
}

TEST(DayNumberTest, FixedLeapYearCalendar) {
  const std::vector<std::pair<BirthDate, int>> cases = {
      {{0, 0, 0}, 0},        {{1, 1, 1990}, 1},  {{29, 2, 1992}, 60},  {{1, 3, 1990}, 61},
      {{31, 12, 1990}, 366}, {{5, 3, 2026}, 65}, {{12, 9, 2026}, 256}, {{0, 0, 1990}, 0}};
  for (const auto& [date, number] : cases) {
    EXPECT_EQ(DayNumber(date), number)
        << int{date.Day} << "/" << int{date.Month} << "/" << date.Year;
  }
}

}  // namespace
}  // namespace kinfolio
