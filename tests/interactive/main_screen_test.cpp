#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "interactive/interactive.h"
#include "interactive/interactive_fixture.h"
#include "listing/list_command.h"
#include "platform/program_end.h"
#include "screen/window.h"
#include "store/book_file.h"

namespace kinfolio::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::uint8_t kWhiteOnBlue = 0x1F;
constexpr std::uint8_t kBlackOnGrey = 0x70;
constexpr std::uint8_t kWhiteOnGreen = 0x2F;

using MainScreenTest = InteractiveTest;

TEST_F(MainScreenTest, TitleFrameAndItemWindow) {
  const platform::ScreenBuffer& s = sys.screen;
  EXPECT_EQ(CellsText(s, 1, 1, 5), "╔════");
  EXPECT_EQ(CellsText(s, 1, 6, 73),
            " MERIDELLANTHORPE'S ADDRESS & BIRTHDAY REMINDER PROGRAM. [VER. 1.0] ");
  EXPECT_EQ(CellsText(s, 1, 74, 80), "══════╗");
  EXPECT_TRUE(AllAttributes(s, 1, 6, 73, 0x0F));
  EXPECT_EQ(s.At(5, 1).attr, 0x04);  // red frame on black
  EXPECT_EQ(
      RowText(s, 22), "╚" + [] {
        std::string edge;
        for (int i = 0; i < 78; ++i) edge += "═";
        return edge;
      }() + "╝");
  for (int row = 2; row <= 21; ++row) {
    EXPECT_EQ(CellsText(s, row, 1, 1), "║") << row;
    EXPECT_EQ(CellsText(s, row, 80, 80), "║") << row;
  }

  EXPECT_EQ(CellsText(s, 4, 3, 30), "╔═══════════════════════════");
  EXPECT_EQ(CellsText(s, 4, 31, 48), " Data Item Record ");
  EXPECT_TRUE(AllAttributes(s, 4, 31, 48, kWhiteOnBlue));
  EXPECT_EQ(CellsText(s, 4, 49, 78), "═════════════════════════════╗");
  EXPECT_EQ(s.At(3, 4).attr, 0x1E);  // yellow frame on blue
  EXPECT_EQ(CellsText(s, 20, 3, 3), "╚");
  EXPECT_EQ(CellsText(s, 20, 78, 78), "╝");
  EXPECT_TRUE(AllAttributes(s, 19, 4, 77, kWhiteOnBlue));

  // Outside the windows and below the title frame everything is blank.
  EXPECT_EQ(CellsText(s, 2, 2, 79), std::string(59, ' ') + " 000 Records " + std::string(6, ' '))
      << "only the record count stands on row 2";
  EXPECT_EQ(ScreenText(s, 23, 25), "\n\n");
  // StatusWindow is left selected, in cyan on black.
  EXPECT_EQ(s.Window(), (platform::Rect{1, 1, 80, 25}));
  EXPECT_EQ(s.Attribute(), 0x03);
}

struct FieldPlace {
  FieldSlot slot;
  std::string_view label;
  int row;          // screen row
  int label_first;  // screen column of the label's first character
  int box_first;    // screen columns of the black-on-grey box
  int box_last;
};

TEST_F(MainScreenTest, FormLabelsAndEmptyBoxes) {
  constexpr FieldPlace kPlaces[] = {
      {0, "Lastname: ", 6, 12, 22, 43},    {1, "Firstname: ", 6, 46, 57, 73},
      {2, "Street: ", 8, 14, 22, 48},      {3, "Suburb: ", 10, 14, 22, 43},
      {4, "Postcode: ", 12, 12, 22, 29},   {5, "Home Phone: ", 14, 10, 22, 38},
      {6, "Work Phone: ", 14, 45, 57, 73}, {7, "MonthOfBirth: ", 16, 8, 22, 25},
      {8, "DayOfBirth: ", 16, 33, 45, 48}, {9, "YearOfBirth: ", 16, 55, 68, 73},
      {10, "Message: ", 18, 13, 22, 73},
  };
  const platform::ScreenBuffer& s = sys.screen;
  for (const FieldPlace& p : kPlaces) {
    const int label_last = p.label_first + static_cast<int>(p.label.size()) - 1;
    SCOPED_TRACE(std::string(p.label));
    EXPECT_EQ(CellsText(s, p.row, p.label_first, label_last), p.label);
    EXPECT_TRUE(AllAttributes(s, p.row, p.label_first, label_last, kWhiteOnBlue));
    EXPECT_EQ(label_last + 1, p.box_first);
    EXPECT_EQ(CellsText(s, p.row, p.box_first, p.box_last),
              std::string(static_cast<std::size_t>(p.box_last - p.box_first + 1), ' '));
    EXPECT_TRUE(AllAttributes(s, p.row, p.box_first, p.box_last, kBlackOnGrey));
    EXPECT_EQ(s.At(p.box_last + 1, p.row).attr, kWhiteOnBlue);
  }
}

struct DateCase {
  platform::Date date;
  std::string_view shown;
};

TEST_F(MainScreenTest, TodayOnTheStatusLine) {
  constexpr DateCase kCases[] = {
      {{1994, 3, 15, 2}, " Tue-15'th-Mar-94 "},  {{2000, 1, 1, 6}, " Sat-01'st-Jan-00 "},
      {{1999, 12, 2, 4}, " Thu-02'nd-Dec-99 "},  {{2024, 5, 23, 4}, " Thu-23'rd-May-24 "},
      {{2011, 11, 11, 5}, " Fri-11'th-Nov-11 "}, {{2012, 9, 12, 3}, " Wed-12'th-Sep-12 "},
      {{2013, 9, 13, 5}, " Fri-13'th-Sep-13 "},  {{2026, 12, 22, 2}, " Tue-22'nd-Dec-26 "},
      {{2017, 9, 3, 0}, " Sun-03'rd-Sep-17 "},
  };
  for (const DateCase& c : kCases) {
    sys.clock.today = c.date;
    ShowToday();
    EXPECT_EQ(CellsText(sys.screen, 2, 8, 25), c.shown);
    EXPECT_TRUE(AllAttributes(sys.screen, 2, 8, 25, kWhiteOnGreen));
    EXPECT_EQ(CellsText(sys.screen, 2, 7, 7), " ");
    EXPECT_EQ(platform::BackgroundOf(sys.screen.At(26, 2).attr), 0)
        << "the date takes exactly 18 cells";
  }
  EXPECT_EQ(sys.screen.Attribute(), 0x03);
}

TEST_F(MainScreenTest, RecordCountTakesThirteenCellsSingularOrPlural) {
  EXPECT_EQ(CountText(), " 000 Records ");
  for (int i = 0; i < 42; ++i) AddPerson({"Person", "Some"});
  ShowRecordCount();
  EXPECT_EQ(CountText(), " 042 Records ");
  ResetItemTable();
  AddPerson({"Only", "One"});
  ShowRecordCount();
  EXPECT_EQ(CountText(), " 001 Record  ");
  EXPECT_TRUE(AllAttributes(sys.screen, 2, 61, 73, kWhiteOnGreen));
  EXPECT_EQ(platform::BackgroundOf(sys.screen.At(74, 2).attr), 0);
}

TEST_F(MainScreenTest, KeyIndicatorModes) {
  ShowKeyIndicator(BookOrder::kByBirthday);
  EXPECT_EQ(IndicatorText(), " KEY: Month-Day-Year ");
  EXPECT_TRUE(AllAttributes(sys.screen, 2, 33, 53, kWhiteOnGreen));
  ShowKeyIndicator(BookOrder::kByName);
  EXPECT_EQ(IndicatorText(), " KEY: Last-Firstname ");
  ClearKeyIndicator();
  EXPECT_EQ(IndicatorText(), std::string(21, ' '));
  EXPECT_TRUE(AllAttributes(sys.screen, 2, 33, 53, 0x03));
}

// RunInteractiveMode on the fake terminal, with a data file in a fresh folder.
class StartTest : public FakeSystemTest {
 protected:
  StartTest() {
    std::random_device random;
    folder_ = fs::temp_directory_path() / ("kinfolio-interactive-" + std::to_string(random()));
    fs::create_directories(folder_);
    DataFileName = (folder_ / "book.dat").string();
    ResetItemTable();
  }
  ~StartTest() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  fs::path folder_;
};

TEST_F(StartTest, WithoutATerminalSaysWhyAndTouchesNothing) {
  sys.terminal.start_error = "standard input is not a terminal";
  EXPECT_PROGRAM_ENDS(RunInteractiveMode(RunListCommand));
  EXPECT_EQ(sys.terminator.status, platform::ExitStatus::kError);
  EXPECT_EQ(sys.line.err,
            "Kinfolio: interactive mode needs a terminal: standard input is not a terminal\n");
  EXPECT_EQ(sys.keyboard.Reads(), 0);
  EXPECT_EQ(sys.screen.AllCells(), platform::ScreenBuffer().AllCells());
  EXPECT_FALSE(fs::exists(DataFileName)) << "no data file is opened";
  EXPECT_TRUE(sys.screen.CursorVisible()) << "nothing of the set-up may run";
}

TEST_F(StartTest, NewBookThenFindAndListAreRefusedAndQQuits) {
  sys.clock.today = {1994, 3, 15, 2};
  ModifiedFlag = true;
  RowKeyboard watcher(sys);
  sys.keyboard.Script({"f", "x", "L", Key::Enter, Key::Esc, "q"});
  RunInteractiveMode(RunListCommand);
  EXPECT_EQ(sys.terminal.starts, 1);
  const std::string refused = "Error: [001] - The database is empty, any key to continue.";
  EXPECT_EQ(watcher.Distinct(), (std::vector<std::string>{"", refused, "", refused, ""}));
  EXPECT_FALSE(ModifiedFlag);
  EXPECT_FALSE(sys.screen.CursorVisible());
  EXPECT_EQ(CellsText(sys.screen, 2, 61, 73), " 000 Records ");
  EXPECT_EQ(CellsText(sys.screen, 2, 8, 25), " Tue-15'th-Mar-94 ");
  EXPECT_EQ(sys.speaker.Beeps(), 2) << "FIND and LIST each answer with an error";
  EXPECT_EQ(sys.keyboard.Remaining(), 0u);
  // The menu was left on QUIT.
  EXPECT_EQ(CellsText(sys.screen, 23, 65, 70), " QUIT ");
  EXPECT_EQ(RowAttributes(sys.screen, 23, 65, 66), "70 70");
  EXPECT_EQ(RowText(sys.screen, 24), " QUIT - Quit to DOS.");
  EXPECT_PROGRAM_ENDS(platform::EndProgram());
  EXPECT_FALSE(fs::exists(DataFileName)) << "an empty book leaves no file";
}

}  // namespace
}  // namespace kinfolio::testing
