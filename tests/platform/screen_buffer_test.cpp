/*
 * Checks how a ScreenBuffer turns written text into cells, colours and cursor positions. The calls
 * build on each other: SetWindow, GotoXY and the colour setters leave state behind that later
 * writes and clears use, so their order matters. WhereX and WhereY count from 1 inside the window,
 * while RowText, At, CursorColumn and CursorRow count from the screen's corner.
 */
#include "platform/screen_buffer.h"

#include <gtest/gtest.h>

#include "support/screen_dump.h"

namespace kinfolio::platform {
namespace {

using testing::RowText;

TEST(ScreenBuffer, WritesWrapAtTheWindowEdgeAndScrollAtItsBottom) {
  ScreenBuffer screen;
  // Five columns by two rows, so five letters fill a row exactly.
  screen.SetWindow(10, 5, 14, 6);
  screen.Write("abcde");
  EXPECT_EQ(RowText(screen, 5), "         abcde");
  EXPECT_EQ(screen.WhereX(), 1);  // wrapped to the next row
  EXPECT_EQ(screen.WhereY(), 2);
  screen.Write("fghij");  // writing the bottom-right cell of the window scrolls it at once
  EXPECT_EQ(RowText(screen, 5), "         fghij");
  EXPECT_EQ(RowText(screen, 6), "");
  screen.Write("k");
  EXPECT_EQ(RowText(screen, 5), "         fghij");
  EXPECT_EQ(RowText(screen, 6), "         k");
  EXPECT_EQ(screen.WhereX(), 2);
  EXPECT_EQ(screen.WhereY(), 2);
}

TEST(ScreenBuffer, ControlCharactersMoveTheCursorAndRingTheBell) {
  ScreenBuffer screen;
  screen.SetWindow(3, 2, 20, 4);
  screen.Write("ab\bX");  // backspace moves back one column
  EXPECT_EQ(RowText(screen, 2), "  aX");
  // The cursor is in window column 3, so two of the four backspaces have no room left.
  screen.Write("\b\b\b\bY");  // never past the window's left edge
  EXPECT_EQ(RowText(screen, 2), "  YX");
  screen.Write("\r\nZ");
  EXPECT_EQ(RowText(screen, 3), "  Z");
  screen.Write("\n");  // line feed alone keeps the column
  EXPECT_EQ(screen.WhereX(), 2);
  EXPECT_EQ(screen.WhereY(), 3);
  screen.Write("\a\a");
  EXPECT_EQ(screen.BellCount(), 2);
  EXPECT_EQ(RowText(screen, 4), "");  // the bell shows nothing
}

TEST(ScreenBuffer, WindowsAndCursorPositionsThatDoNotFitAreIgnored) {
  ScreenBuffer screen;
  screen.SetWindow(5, 5, 10, 10);
  screen.GotoXY(3, 3);
  const Rect window{5, 5, 10, 10};
  for (const Rect& bad : {Rect{0, 1, 10, 10}, Rect{1, 1, 81, 25}, Rect{1, 1, 80, 26},
                          Rect{10, 1, 5, 5}, Rect{1, 10, 5, 5}}) {
    screen.SetWindow(bad.left, bad.top, bad.right, bad.bottom);
    EXPECT_EQ(screen.Window(), window);
  }
  // Window column 3 is screen column 5 + 3 - 1 = 7; a refused window must not move the cursor
  // either.
  EXPECT_EQ(screen.CursorColumn(), 7);
  // The window is 6 by 6, so 0 and 7 are the nearest values outside it.
  for (const auto& [x, y] : {std::pair{0, 1}, std::pair{7, 1}, std::pair{1, 7}}) {
    screen.GotoXY(x, y);
    EXPECT_EQ(screen.CursorColumn(), 7);
    EXPECT_EQ(screen.CursorRow(), 7);
  }
}

TEST(ScreenBuffer, ColoursTakeTheBackgroundModulo8AndBlinkFrom16) {
  ScreenBuffer screen;
  EXPECT_EQ(screen.Attribute(), 0x07);
  screen.SetForeground(0);
  screen.SetBackground(15);
  EXPECT_EQ(screen.Attribute(), 0x70);  // black on light grey
  // 30 is 16 + 14: 14 goes into the low four bits and the 16 sets the blink bit, so 0x80 + 0x70 +
  // 0x0E = 0xFE.
  screen.SetForeground(30);
  EXPECT_EQ(screen.Attribute(), 0xFE);  // blinking yellow
  screen.SetForeground(4);
  EXPECT_EQ(screen.Attribute(), 0x74);
}

TEST(ScreenBuffer, ClearingUsesTheCurrentColoursAndStaysInTheWindow) {
  ScreenBuffer screen;
  screen.Write("xxxxxxxxxx");
  screen.SetWindow(2, 1, 5, 2);
  screen.SetAttribute(0x1F);
  screen.ClearWindow();
  EXPECT_EQ(RowText(screen, 1), "x    xxxxx");
  EXPECT_EQ(screen.At(2, 1).attr, 0x1F);
  EXPECT_EQ(screen.At(6, 1).attr, 0x07);
  // Window column 3 is screen column 4, so column 3 of the screen keeps its earlier colour.
  screen.GotoXY(3, 2);
  screen.SetAttribute(0x4F);
  screen.ClearToEndOfRow();
  EXPECT_EQ(screen.At(3, 2).attr, 0x1F);
  EXPECT_EQ(screen.At(4, 2).attr, 0x4F);
  EXPECT_EQ(screen.At(5, 2).attr, 0x4F);
  EXPECT_EQ(screen.At(6, 2).attr, 0x07);
}

}  // namespace
}  // namespace kinfolio::platform
