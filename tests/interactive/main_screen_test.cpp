/*
 * Checks the fixed parts of the interactive screen cell by cell: frames, titles, form labels and
 * boxes, and the date, record count and key indicator on row 2. The fixture has already drawn the
 * screen, so the tests either read it as it stands or call one drawing function again after
 * changing the clock or the book. Colours are compared as attribute bytes, and the cells next to a
 * field are checked too, so that a field drawn too wide is noticed.
 */
#include "interactive/main_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "interactive/interactive_fixture.h"
#include "screen/window.h"

namespace kinfolio::testing {
namespace {

// An attribute holds the background in its high four bits and the foreground in the low ones: 0x1F
// is background 1 with foreground 15.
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
  // At takes the column before the row, while CellsText takes the row first: this is column 5 of
  // row 1.
  EXPECT_EQ(s.At(5, 1).attr, 0x04);  // red frame on black
  EXPECT_EQ(
      RowText(s, 22), "╚" + [] {
        // The edge is built by appending because this character takes several bytes in UTF-8, and
        // std::string(78, c) repeats a single char. With the two corners it spans 80 columns.
        std::string edge;
        for (int i = 0; i < 78; ++i) edge += "═";
        return edge;
      }() + "╝");
  // Only the sides between the title on row 1 and the bottom edge on row 22.
  for (int row = 2; row <= 21; ++row) {
    EXPECT_EQ(CellsText(s, row, 1, 1), "║") << row;
    EXPECT_EQ(CellsText(s, row, 80, 80), "║") << row;
  }

  // The top edge runs from column 3 to 78 in three parts: 28 cells, the 18 of the title and 30
  // more.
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
  // Rows 23 to 25 are empty, which leaves only the two line breaks that join them.
  EXPECT_EQ(ScreenText(s, 23, 25), "\n\n");
  // StatusWindow is left selected, in cyan on black.
  EXPECT_EQ(s.Window(), (platform::Rect{1, 1, 80, 25}));
  EXPECT_EQ(s.Attribute(), 0x03);
}

// Where one form field stands on the screen, in screen coordinates counted from 1.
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
    // The label ends right before its box: Lastname with its colon and blank has 10 characters, so
    // from column 12 it ends at 21 and the box starts at 22.
    const int label_last = p.label_first + static_cast<int>(p.label.size()) - 1;
    SCOPED_TRACE(std::string(p.label));
    EXPECT_EQ(CellsText(s, p.row, p.label_first, label_last), p.label);
    EXPECT_TRUE(AllAttributes(s, p.row, p.label_first, label_last, kWhiteOnBlue));
    EXPECT_EQ(label_last + 1, p.box_first);
    EXPECT_EQ(CellsText(s, p.row, p.box_first, p.box_last),
              std::string(static_cast<std::size_t>(p.box_last - p.box_first + 1), ' '));
    EXPECT_TRUE(AllAttributes(s, p.row, p.box_first, p.box_last, kBlackOnGrey));
    // The cell after the box has the window's colour again, so the box is not a cell too wide.
    EXPECT_EQ(s.At(p.box_last + 1, p.row).attr, kWhiteOnBlue);
  }
}

// A date as year, month, day and weekday, with Sunday as 0, and the text expected for it.
struct DateCase {
  platform::Date date;
  std::string_view shown;
};

TEST_F(MainScreenTest, TodayOnTheStatusLine) {
  // The days 11, 12 and 13 take th although they end in 1, 2 and 3, while 1, 2, 3, 22 and 23 take
  // st, nd and rd. The year keeps its last two digits, so 2000 shows as 00.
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
    // Column 26 must still have a black background. All the texts have the same width, so a new
    // date covers the old one completely.
    EXPECT_EQ(platform::BackgroundOf(sys.screen.At(26, 2).attr), 0)
        << "the date takes exactly 18 cells";
  }
  // The green of the date must not remain as the current attribute, or later output would inherit
  // it.
  EXPECT_EQ(sys.screen.Attribute(), 0x03);
}

TEST_F(MainScreenTest, RecordCountTakesThirteenCellsSingularOrPlural) {
  EXPECT_EQ(CountText(), " 000 Records ");
  for (int i = 0; i < 42; ++i) AddPerson({"Person", "Some"});
  // Adding people does not redraw the count, so it is asked for here.
  ShowRecordCount();
  EXPECT_EQ(CountText(), " 042 Records ");
  ResetItemTable();
  AddPerson({"Only", "One"});
  ShowRecordCount();
  // The singular has one more blank, which keeps it at 13 cells and wipes the final s of a plural
  // shown before.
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
  // Clearing blanks all 21 cells and also takes away their green background.
  ClearKeyIndicator();
  EXPECT_EQ(IndicatorText(), std::string(21, ' '));
  EXPECT_TRUE(AllAttributes(sys.screen, 2, 33, 53, 0x03));
}
}  // namespace
}  // namespace kinfolio::testing
