/*
 * Runs the birthday report from a data file to its printed lines and checks dates, ages, order,
 * colours, beeps, pauses and exit status. A test hands its people and a date to the fixture, which
 * writes the book, sets the clock, opens the file and runs the report against fake devices. The
 * order is fixed: the file must exist before it is opened, and the date must be set before the
 * report starts. Output gathers in the fake console for the length of a test, so loops over cases
 * clear it before each run.
 */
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

  // Builds the book in the shared item table, saves it and empties the table again, so the report
  // can find the people only by loading the file. The size is taken from the header's counts, so
  // the bytes must be written before the second reset.
  void WriteBook(const std::vector<Person>& people) {
    ResetItemTable();
    for (const Person& person : people) AddPerson(person);
    WriteFileBytes(DataFileName, TableBytes(1 + Header().LiveCount + Header().FreeCount));
    ResetItemTable();
  }

  // The report's lines on the given date, the exit handler's final line break included.
  std::vector<std::string> Run(const std::vector<Person>& people, platform::Date today, int days) {
    // Returns all the output gathered so far, not just that of this run; a caller that runs twice
    // must clear sys.line.out in between.
    WriteBook(people);
    sys.clock.today = today;
    OpenForReport();
    // The cast keeps the low eight bits, so a test must stay within 0 to 255 days.
    ReminderReport(static_cast<std::uint8_t>(days));
    EXPECT_PROGRAM_ENDS(platform::EndProgram());
    return sys.line.OutLines();
  }

  // The names of the listed people, in the order of their lines.
  std::vector<std::string> Listed(const std::vector<Person>& people, platform::Date today,
                                  int days) {
    std::vector<std::string> names;
    for (const std::string& line : Run(people, today, days)) {
      // Four blanks mark an item line, and the name runs from there to the comma. In "    Ann Lee,
      // Happy" the comma is at index 11, so 11 - 4 = 7 characters give "Ann Lee".
      if (line.starts_with("    ")) names.push_back(line.substr(4, line.find(',') - 4));
    }
    return names;
  }

  testing::TempFolder folder_;
};

TEST_F(ReportTest, ListsTheWindowWithHeadingColoursGreetingAndSummary) {
  // The people are given out of date order, and the first and last of the year lie just outside:
  // the window runs from 5 March to 5 + 7 = 12 March, so 4 and 13 March are left out.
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
    // A negative foreground marks text written without a colour of its own, such as the plain line
    // breaks; it is left out of the comparison.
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

// The first names in these cases spell the birthday, so the expected list reads as dates: "5.3 a"
// is the person born on 5 March.
struct WindowCase {
  const char* title;
  platform::Date today;
  int days;
  std::vector<Person> people;
  std::vector<std::string> listed;
};

TEST_F(ReportTest, WindowCoversTodayAndTheNextDaysWrappingAtDay365) {
  // Days are numbered with 29 February counted in every year, so 30 December is day 365 and 31
  // December is day 366. A window wraps when its end passes 365, and 365 is then taken off. 20
  // December is day 355, and 355 + 10 = 365 does not wrap, so 31 December stays out. From 31
  // December, 366 + 7 - 365 = 8 ends the window on 8 January. A wrapped window also takes in the
  // rest of December, day 366 included.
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

struct DateCase {
  const char* title;
  platform::Date today;
  int days;
  std::vector<Person> people;
  std::vector<std::string> lines;  // the item lines, in order
};

// The age is the one reached on the listed birthday, in the year that birthday falls in; no age
// is shown where the year of birth is unknown or later. 29 February is celebrated on
// 28 February in a common year.
TEST_F(ReportTest, AgesAndGreetingsFollowTheYearOfTheListedBirthday) {
  // These three sit on either side of the leap day and are reused below, so the cases differ only
  // in the date and the number of days.
  const Person leap = {"Leap", "Lou", 29, 2, 1992};
  const Person feb28 = {"Feb", "Fay", 28, 2, 1990};
  const Person mar1 = {"March", "Max", 1, 3, 1992};
  // A wrapped window puts its January birthdays into the next year: from 22 December 2026, 3
  // January falls in 2027, and 2027 - 1980 = 47. For the 88-day windows, 1 December is day 336,
  // and 336 + 88 - 365 = 59 is 28 February. Lou is therefore listed when the window ends in 2029,
  // a common year, but not in 2028, where the leap day is day 60 and one day too late.
  const std::vector<DateCase> cases = {
      {"22 December: birthdays of January are next year's",
       {2026, 12, 22, 2},
       14,
       {{"Jan", "Jo", 3, 1, 1980}, {"Dec", "Di", 23, 12, 1980}, {"Now", "Ned", 22, 12, 1980}},
       {"    Ned Now, Happy 46'th birthday.", "    Di Dec, 23'rd of December - 46 years.",
        "    Jo Jan, 3'rd of January - 47 years."}},
      {"31 December with 7 days",
       {2026, 12, 31, 4},
       7,
       {{"Eve", "Ed", 31, 12, 2000}, {"One", "Oz", 1, 1, 2000}, {"Eight", "Ea", 8, 1, 1990}},
       {"    Ed Eve, Happy 26'th birthday.", "    Oz One, 1'st of January - 27 years.",
        "    Ea Eight, 8'th of January - 37 years."}},
      {"a birthday and a birth today",
       {2026, 3, 5, 4},
       7,
       {{"Lee", "Ann", 5, 3, 1996}, {"New", "Baby", 5, 3, 2026}},
       {"    Ann Lee, Happy 30'th birthday.",
        "    Baby New, My congratulations mum and dad, all the best for the baby."}},
      {"year 0 today and in the window",
       {2026, 3, 5, 4},
       7,
       {{"Lee", "Ann", 7, 3, 0}, {"Day", "Dot", 5, 3, 0}},
       {"    Dot Day, Happy birthday.", "    Ann Lee, 7'th of March."}},
      {"a year of birth after the listed birthday",
       {2026, 3, 5, 4},
       7,
       {{"Ahead", "Al", 6, 3, 2027}, {"Soon", "Sue", 5, 3, 2030}},
       {"    Sue Soon, Happy birthday.", "    Al Ahead, 6'th of March."}},
      {"a year of birth after today's year, the birthday next year",
       {2026, 12, 22, 2},
       14,
       {{"Born", "Bea", 3, 1, 2027}, {"Later", "Lin", 4, 1, 2028}},
       {"    Bea Born, 3'rd of January - 0 years.", "    Lin Later, 4'th of January."}},
      {"common year, 27 February: 29 February is tomorrow",
       {2026, 2, 27, 5},
       1,
       {leap, feb28, mar1},
       {"    Fay Feb, 28'th of February - 36 years.",
        "    Lou Leap, 29'th of February - 34 years."}},
      {"common year, 28 February: 29 February is greeted",
       {2026, 2, 28, 6},
       1,
       {leap, feb28, mar1},
       {"    Fay Feb, Happy 36'th birthday.", "    Lou Leap, Happy 34'th birthday."}},
      {"common year, 1 March: 29 February is over",
       {2026, 3, 1, 0},
       1,
       {leap, feb28, mar1},
       {"    Max March, Happy 34'th birthday."}},
      {"leap year, 27 February",
       {2028, 2, 27, 0},
       1,
       {leap, feb28, mar1},
       {"    Fay Feb, 28'th of February - 38 years."}},
      {"leap year, 28 February",
       {2028, 2, 28, 1},
       1,
       {leap, feb28, mar1},
       {"    Fay Feb, Happy 38'th birthday.", "    Lou Leap, 29'th of February - 36 years."}},
      {"leap year, 29 February",
       {2028, 2, 29, 2},
       1,
       {leap, feb28, mar1},
       {"    Lou Leap, Happy 36'th birthday.", "    Max March, 1'st of March - 36 years."}},
      {"leap year, 1 March",
       {2028, 3, 1, 3},
       1,
       {leap, feb28, mar1},
       {"    Max March, Happy 36'th birthday."}},
      {"a window from a leap year into a common year ends on 28 February",
       {2028, 12, 1, 5},
       88,
       {leap, mar1},
       {"    Lou Leap, 29'th of February - 37 years."}},
      {"a window from a common year into a leap year ends before 29 February",
       {2027, 12, 1, 3},
       88,
       {leap, mar1, feb28, {"Dec", "Di", 24, 12, 1980}},
       {"    Di Dec, 24'th of December - 47 years.", "    Fay Feb, 28'th of February - 38 years."}},
      {"2100 is a common year",
       {2100, 2, 28, 0},
       1,
       {leap},
       {"    Lou Leap, Happy 108'th birthday."}},
  };
  for (const DateCase& c : cases) {
    SCOPED_TRACE(c.title);
    sys.line.out.clear();
    // Beeps add up across runs just as the output does, and would otherwise be counted again in
    // the next case.
    sys.speaker.tones.clear();
    std::vector<std::string> items;
    int greetings = 0;
    for (const std::string& line : Run(c.people, c.today, c.days)) {
      if (line.starts_with("    ")) items.push_back(line);
    }
    // Each greeting beeps once.
    for (const std::string& line : c.lines) {
      // The expected number of beeps comes from the expected lines, so a birthday later in the
      // window must stay silent. A birth today has its own wording and needs the second search.
      if (line.find(", Happy ") != std::string::npos ||
          line.find("congratulations") != std::string::npos) {
        ++greetings;
      }
    }
    EXPECT_EQ(items, c.lines);
    EXPECT_EQ(sys.speaker.Beeps(), greetings);
  }
}

struct SummaryCase {
  const char* title;
  platform::Date today;
  int days;
  std::vector<Person> people;
  std::vector<std::string> after_heading;  // the lines after the heading, without the final break
};

TEST_F(ReportTest, UndatedItemsAreNeverListedAndTheSummaryCountsDatedLinesOnly) {
  // Finding nobody has two outcomes. A wrapped window that meets only undated items ends with a
  // count of 0, while one that meets no item at all prints the line without a number. In a plain
  // window undated items make no difference, and the line without a number appears.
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
       {"    Jo Smith, 2'nd of January - 27 years.", "1 birthday found."}},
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
    // Guards the iterators below, which skip two lines at the front and one at the back.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.back(), "");
    // Drops the empty first line and the heading, and the exit handler's break at the end.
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
  // Without this check the test would pass even if the line were missing or worded differently.
  EXPECT_TRUE(seen);
}

TEST_F(ReportTest, BirthTodaySameDayRingOrderAndFutureYear) {
  // Three people share 7 March and are added in the order 1990, 1950, 1970, yet are listed by year
  // of birth, the oldest first. Al's birth year is after the listed birthday, so his line has no
  // age but still counts among the five.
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
      "    Al Ahead, 6'th of March.",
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
  // Static, so that the names outlast the call for a Person that may refer to them. A further call
  // refills the vector, so only the latest result should be used.
  static std::vector<std::string> names;
  names.clear();
  // All names are stored before the first Person is made, so the vector no longer grows and moves
  // them. Three digits keep them equally long.
  for (int i = 0; i < 45; ++i) names.push_back("P" + std::to_string(100 + i));
  std::vector<Person> people;
  // i / 7 runs from 0 to 6, which spreads the people over 5 to 11 March. The year rises with i, so
  // the report lists them in the order in which they are made.
  for (int i = 0; i < 45; ++i) people.push_back({names[i], "N", 5 + i / 7, 3, 1900 + i});
  return people;
}

TEST_F(ReportTest, PausesBeforeThe20thAnd40thLineUntilEnter) {
  sys.line.can_pause = true;
  // The first pause must pass over 'x' and the blank and go on at the first 13; the second 13
  // answers the second pause. An empty queue afterwards shows that all four were read.
  sys.line.pause_keys = {'x', ' ', 13, 13};
  // The day before the first birthday, so no line is a greeting and each ends in an age, while 4 +
  // 7 = 11 still reaches the last person.
  const std::vector<std::string> lines = Run(FortyFive(), {2026, 3, 4, 3}, 7);
  EXPECT_TRUE(sys.line.pause_keys.empty());
  // The prompt ends in a carriage return and not a line feed, so the next item is written over it
  // on a terminal. In the gathered output it stays in front of that item's line.
  const std::string prompt = "[ Press Enter to continue ]\r";
  // Heading at index 1, item k (1-based) at index 1 + k.
  ASSERT_EQ(lines.size(), 2u + 45u + 2u);
  for (int k = 1; k <= 45; ++k) {
    const std::string& line = lines[static_cast<std::size_t>(1 + k)];
    const bool paused = k == 20 || k == 40;
    EXPECT_EQ(line.starts_with(prompt), paused) << "line " << k << ": " << line;
    EXPECT_EQ(line.ends_with(" years."), true) << line;
  }
  // The summary follows the last item: 1 + 45 + 1 = 47.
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

// A pause that reads one scripted result.
class OneReadAtPause : public FakeLineConsole {
 public:
  explicit OneReadAtPause(platform::KeyByte read) : read_(read) {}
  bool CanPause() override { return true; }
  platform::KeyByte ReadPauseKey() override {
    ++reads;
    // The same result comes back however often it is asked for, so the counter has to show that
    // the report stopped after one read.
    return read_;
  }
  int reads = 0;

 private:
  platform::KeyByte read_;
};

// Ctrl-C, an end signal or a terminal that is gone end the report at its pause, through the
// exit handler, with the status a shell expects.
TEST_F(ReportTest, PauseEndsTheReportOnCtrlCSignalsAndALostTerminal) {
  using platform::ExitStatus;
  using platform::ReadStatus;
  // An end by a signal gives 128 plus the signal's number: 128 + 15 = 143 and 128 + 1 = 129. With
  // signal number 0 the status is the same as for Ctrl-C, whose byte is 3. A lost terminal counts
  // as success.
  const struct {
    const char* title;
    platform::KeyByte read;
    ExitStatus status;
  } cases[] = {
      {"Ctrl-C", {ReadStatus::kByte, 3}, ExitStatus::kInterrupted},
      {"SIGTERM", {ReadStatus::kAbort, 0, 15}, static_cast<ExitStatus>(143)},
      {"SIGHUP", {ReadStatus::kAbort, 0, 1}, static_cast<ExitStatus>(129)},
      {"an end by an unknown signal", {ReadStatus::kAbort, 0, 0}, ExitStatus::kInterrupted},
      {"terminal gone", {ReadStatus::kGone, 0}, ExitStatus::kSuccess},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    OneReadAtPause line(c.read);
    // Takes the place of the fixture's console, so the output is read from this object and not
    // from sys.line.
    platform::Sys().line = &line;
    // None of the cases expects this status, so an exit that failed to set its own would be
    // noticed.
    sys.terminator.status = ExitStatus::kError;
    WriteBook(FortyFive());
    sys.clock.today = {2026, 3, 4, 3};
    OpenForReport();
    // The program ends inside the report here, which is why the steps of Run are written out: Run
    // expects the report to return and ends the program itself.
    EXPECT_PROGRAM_ENDS(ReminderReport(7));
    EXPECT_EQ(line.reads, 1);
    EXPECT_EQ(sys.terminator.status, c.status);
    // Heading, 19 lines, the prompt, and the exit handler's line break after it.
    const std::vector<std::string> lines = line.OutLines();
    // The 20th item is never printed: the empty line and the heading make 2, then come 19 items
    // and the prompt.
    ASSERT_EQ(lines.size(), 2u + 19u + 1u);
    EXPECT_EQ(lines[21], "[ Press Enter to continue ]");
    // The exit handler's break ends the prompt's own line, so it adds no empty line to the count.
    EXPECT_EQ(line.out.back(), '\n');
  }
}

}  // namespace
}  // namespace kinfolio
