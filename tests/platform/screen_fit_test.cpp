/*
 * Checks how a ScreenFit maps the 25 rows of a ScreenBuffer onto a terminal that may have just 24.
 * The tests fill the buffer first and then build the fit from it, because the choice of the bottom
 * row depends on what row 25 holds. SourceRow and TerminalRowOf are checked as inverses for the
 * rows shown.
 */
#include "platform/screen_fit.h"

#include <gtest/gtest.h>

#include <string_view>

namespace kinfolio::platform {
namespace {

// Leaves the window on this one row. The text must be shorter than the row, since writing its last
// cell would scroll the text away.
void WriteRow(ScreenBuffer& screen, int row, std::string_view text, std::uint8_t attr = 0x07) {
  screen.SetWindow(1, row, kScreenColumns, row);
  screen.SetAttribute(attr);
  screen.Write(text);
}

TEST(ScreenFits, FromEightyByTwentyFourUp) {
  EXPECT_TRUE(ScreenFits(80, 24));
  EXPECT_TRUE(ScreenFits(80, 25));
  EXPECT_TRUE(ScreenFits(132, 50));
  EXPECT_FALSE(ScreenFits(79, 25));
  EXPECT_FALSE(ScreenFits(80, 23));
}

TEST(ScreenFit, TwentyFiveRowsOrMoreShowTheScreenAsItIs) {
  ScreenBuffer screen;
  WriteRow(screen, 25, "Error: [007] - Lastname/Firstname fields must be supplied");
  for (const int rows : {25, 60}) {
    const ScreenFit fit(screen, rows);
    EXPECT_EQ(fit.Rows(), 25);
    for (int row = 1; row <= 25; ++row) {
      EXPECT_EQ(fit.SourceRow(row), row);
      EXPECT_EQ(fit.TerminalRowOf(row), row);
    }
  }
}

// On 24 rows the bottom row shows the message line when it holds anything, else row 24; a
// cursor on the row that is not shown is not shown either.
TEST(ScreenFit, TwentyFourRowsShowTheMessageLineWhenItHoldsAnything) {
  // A blank shows its background alone: 0x03 on black counts as empty, while 0x4F has background 4
  // and makes even blanks worth showing.
  const struct {
    const char* name;
    std::string_view text;
    std::uint8_t attr;
    int last_row;
  } cases[] = {
      {"blank message line", "", 0x07, 24},
      {"blanks on black in another colour", "          ", 0x03, 24},
      {"a question", "Delete current record [y/n]? ", 0x4F, 25},
      {"a red bar without text", "   ", 0x4F, 25},
      {"one character at its end", "                                                  x", 0x03, 25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenBuffer screen;
    WriteRow(screen, 24, " ADD - Add a new record to the birthday data base.", 0x0E);
    WriteRow(screen, 25, c.text, c.attr);
    const ScreenFit fit(screen, 24);
    EXPECT_EQ(fit.Rows(), 24);
    EXPECT_EQ(fit.SourceRow(1), 1);
    EXPECT_EQ(fit.SourceRow(23), 23);
    EXPECT_EQ(fit.SourceRow(24), c.last_row);
    EXPECT_EQ(fit.TerminalRowOf(23), 23);
    EXPECT_EQ(fit.TerminalRowOf(c.last_row), 24);
    // Row 0 means that the row is not on the terminal.
    EXPECT_EQ(fit.TerminalRowOf(c.last_row == 25 ? 24 : 25), 0);
  }
}

}  // namespace
}  // namespace kinfolio::platform
