/*
 * Checks that the window routines put the right cells, colours and cursor on a fake screen. A
 * typical test fills the screen with a marker cell, defines a window from a layout, and then reads
 * back sys.screen: the characters, the attributes, the active rectangle and the cursor. Cells left
 * holding the marker show that nothing was drawn there. Coordinates count from 1 and rectangles
 * include their right and bottom edges, so a row from 3 to 78 holds 76 cells.
 */
#include "screen/window.h"

#include <gtest/gtest.h>

#include <string>

#include "common/windows.h"
#include "support/fakes.h"
#include "support/screen_dump.h"

namespace kinfolio {
namespace {

using platform::Rect;
using testing::AllAttributes;
using testing::CellsText;
using testing::RowText;

Rect InnerOf(const TextWindow& w) {
  return {w.InnerLeft, w.InnerTop, w.InnerRight, w.InnerBottom};
}
Rect OuterOf(const TextWindow& w) {
  return {w.OuterLeft, w.OuterTop, w.OuterRight, w.OuterBottom};
}

// The frame glyphs take several bytes each in UTF-8, so std::string(count, ch) cannot build a run
// of them. A count of zero gives an empty string.
std::string Repeat(std::string_view glyph, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += glyph;
  return text;
}

class WindowTest : public testing::FakeSystemTest {
 protected:
  // Fills the whole screen with dots in an attribute no window uses.
  void FillScreen() {
    for (int row = 1; row <= platform::kScreenRows; ++row) {
      for (int column = 1; column <= platform::kScreenColumns; ++column) {
        sys.screen.At(column, row) = platform::Cell{'.', 0x5A};
      }
    }
  }

  // True when every cell outside the rectangle still holds the fill.
  bool UntouchedOutside(const Rect& r) const {
    for (int row = 1; row <= platform::kScreenRows; ++row) {
      for (int column = 1; column <= platform::kScreenColumns; ++column) {
        // Both edges belong to the rectangle. With right below left, as in {1, 1, 0, 0}, no cell
        // is inside and the whole screen is checked.
        const bool inside =
            column >= r.left && column <= r.right && row >= r.top && row <= r.bottom;
        if (!inside && sys.screen.At(column, row) != platform::Cell{'.', 0x5A}) return false;
      }
    }
    return true;
  }
};

TEST_F(WindowTest, DefineSetsTheInnerRectangle) {
  const struct {
    const char* name;
    WindowLayout layout;
    // A frame takes two columns at each side and one row at top and bottom: {10, 5, 20, 7} leaves
    // {12, 6, 18, 6}. With two rows that sum would put the bottom (5) above the top (6), so the
    // inner rectangle keeps row 6 instead.
    Rect inner;
  } cases[] = {
      {"status", kStatusLayout, {1, 1, 80, 25}},
      {"title", kTitleLayout, {3, 2, 78, 21}},
      {"item", kItemLayout, {5, 5, 76, 19}},
      {"listing", kListingLayout, {3, 2, 78, 23}},
      {"printer setup", kPrinterSetupLayout, {24, 5, 59, 17}},
      {"framed, three rows", {10, 5, 20, 7, 15, 0, 4}, {12, 6, 18, 6}},
      {"framed, two rows", {10, 5, 20, 6, 15, 0, 4}, {12, 6, 18, 6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const WindowLayout& l = c.layout;
    TextWindow w;
    // A leftover title shows that defining a window again replaces it.
    w.Title = "old";
    DefineWindow(w, "T", l, false);
    EXPECT_EQ(OuterOf(w), (Rect{l.Left, l.Top, l.Right, l.Bottom}));
    EXPECT_EQ(InnerOf(w), c.inner);
    EXPECT_EQ(w.TextColour, l.TextColour);
    EXPECT_EQ(w.Background, l.Background);
    EXPECT_EQ(w.FrameColour, l.FrameColour);
    EXPECT_EQ(w.Title, "T");
  }
}

TEST_F(WindowTest, DefiningWithoutOpeningDrawsNothing) {
  FillScreen();
  TextWindow w;
  DefineWindow(w, kItemWindowTitle, kItemLayout, false);
  // An empty rectangle excuses no cell, so a single changed cell anywhere fails the test.
  EXPECT_TRUE(UntouchedOutside({1, 1, 0, 0}));
}

TEST_F(WindowTest, TitleWindowHasItsFrameAndCentredTitle) {
  FillScreen();
  TextWindow w;
  DefineWindow(w, kProgramTitle, kTitleLayout, true);

  EXPECT_EQ(CellsText(sys.screen, 1, 1, 5), "╔════");
  // The title and its two spaces fill 68 of the 80 columns. The 12 left over are split 5 and 7, so
  // the text sits one column left of the exact centre.
  EXPECT_EQ(CellsText(sys.screen, 1, 6, 73), " " + std::string(kProgramTitle) + " ");
  EXPECT_EQ(CellsText(sys.screen, 1, 74, 80), "══════╗");
  EXPECT_TRUE(AllAttributes(sys.screen, 1, 6, 73, 0x0F));  // the title in white
  EXPECT_TRUE(AllAttributes(sys.screen, 1, 1, 5, 0x04));   // the frame in red on black
  EXPECT_TRUE(AllAttributes(sys.screen, 1, 74, 80, 0x04));
  for (int row = 2; row <= 21; ++row) {
    EXPECT_EQ(RowText(sys.screen, row), "║" + std::string(78, ' ') + "║") << row;
    EXPECT_EQ(sys.screen.At(1, row).attr, 0x04);
    EXPECT_EQ(sys.screen.At(80, row).attr, 0x04);
  }
  EXPECT_EQ(RowText(sys.screen, 22), "╚" + Repeat("═", 78) + "╝");
  EXPECT_TRUE(UntouchedOutside({1, 1, 80, 22}));

  // The active rectangle is the inner one, and the cursor is reported in screen coordinates: it
  // waits at column 3, row 2, not at 1, 1.
  EXPECT_EQ(sys.screen.Window(), (Rect{3, 2, 78, 21}));
  EXPECT_EQ(sys.screen.CursorColumn(), 3);
  EXPECT_EQ(sys.screen.CursorRow(), 2);
  EXPECT_EQ(sys.screen.Attribute(), 0x0F);
}

TEST_F(WindowTest, ItemWindowTitleStartsAtScreenColumn31) {
  FillScreen();
  TextWindow w;
  DefineWindow(w, kItemWindowTitle, kItemLayout, true);

  EXPECT_EQ(CellsText(sys.screen, 4, 3, 30), "╔" + Repeat("═", 27));
  // The title takes 18 of the 76 columns, with 28 frame cells to its left and 30 to its right, the
  // same lean to the left as in the title window.
  EXPECT_EQ(CellsText(sys.screen, 4, 31, 48), " Data Item Record ");
  EXPECT_EQ(CellsText(sys.screen, 4, 49, 78), Repeat("═", 29) + "╗");
  EXPECT_TRUE(AllAttributes(sys.screen, 4, 31, 48, 0x1F));
  EXPECT_EQ(sys.screen.At(3, 4).attr, 0x1E);  // yellow frame on blue
  EXPECT_EQ(CellsText(sys.screen, 20, 3, 78), "╚" + Repeat("═", 74) + "╝");
  EXPECT_EQ(CellsText(sys.screen, 12, 3, 78), "║" + std::string(74, ' ') + "║");
  for (int row = 5; row <= 19; ++row) {
    // Only the background is checked, because a blank cell does not show its text colour.
    EXPECT_EQ(platform::BackgroundOf(sys.screen.At(40, row).attr), 1) << row;
  }
  EXPECT_TRUE(UntouchedOutside({3, 4, 78, 20}));
  EXPECT_EQ(sys.screen.Window(), (Rect{5, 5, 76, 19}));
  EXPECT_EQ(sys.screen.CursorColumn(), 5);
  EXPECT_EQ(sys.screen.CursorRow(), 5);
  EXPECT_EQ(sys.screen.Attribute(), 0x1F);
}

TEST_F(WindowTest, AFramelessWindowIsOnlyABlankRectangle) {
  FillScreen();
  TextWindow w;
  // The last three numbers are text colour 3, background 0 and frame colour 0. Frame colour 0
  // means no frame, and then the title is dropped too and the inner rectangle equals the outer
  // one.
  DefineWindow(w, "Not shown", 10, 5, 20, 8, 3, 0, 0, true);
  for (int row = 5; row <= 8; ++row) {
    EXPECT_EQ(CellsText(sys.screen, row, 10, 20), std::string(11, ' ')) << row;
    EXPECT_EQ(platform::BackgroundOf(sys.screen.At(10, row).attr), 0);
  }
  EXPECT_TRUE(UntouchedOutside({10, 5, 20, 8}));
  EXPECT_EQ(sys.screen.Window(), (Rect{10, 5, 20, 8}));
  EXPECT_EQ(sys.screen.CursorColumn(), 10);
  EXPECT_EQ(sys.screen.CursorRow(), 5);
  EXPECT_EQ(sys.screen.Attribute(), 0x03);
}

TEST_F(WindowTest, OpeningTheStatusWindowBlanksTheScreenInBlack) {
  FillScreen();
  TextWindow w;
  DefineWindow(w, "", kStatusLayout, true);
  // Blank rows add no characters to the text, so 25 of them leave just the 24 line breaks between
  // them.
  EXPECT_EQ(testing::ScreenText(sys.screen), std::string(24, '\n'));
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      // ASSERT stops at the first wrong cell; EXPECT could report up to 2000 of them.
      ASSERT_EQ(platform::BackgroundOf(sys.screen.At(column, row).attr), 0) << column << "," << row;
    }
  }
  EXPECT_EQ(sys.screen.Attribute(), 0x03);
  EXPECT_EQ(sys.screen.CursorColumn(), 1);
  EXPECT_EQ(sys.screen.CursorRow(), 1);
}

TEST_F(WindowTest, SelectingAWindowDrawsNothing) {
  FillScreen();
  TextWindow w;
  DefineWindow(w, kItemWindowTitle, kItemLayout, false);
  // Taken after the definition and before the selection, so a difference can come from
  // SelectWindow alone.
  const platform::ScreenBuffer::Cells before = sys.screen.AllCells();
  SelectWindow(w);
  EXPECT_EQ(sys.screen.AllCells(), before);
  EXPECT_EQ(sys.screen.Window(), (Rect{5, 5, 76, 19}));
  EXPECT_EQ(sys.screen.Attribute(), 0x1F);
  sys.screen.Write("ab");  // shows over what is there
  // The text lands in columns 5 and 6, the start of the inner rectangle, while the dots at 4 and 7
  // remain.
  EXPECT_EQ(CellsText(sys.screen, 5, 4, 7), ".ab.");
}

TEST_F(WindowTest, ClosingBlanksExactlyTheOuterRectangleInTheStartupColours) {
  FillScreen();
  TextWindow w;
  DefineWindow(w, kPrinterSetupTitle, kPrinterSetupLayout, true);
  CloseWindow(w);
  // These are the outer bounds, one row and two columns beyond the inner {24, 5, 59, 17}, so the
  // frame has to go as well.
  for (int row = 4; row <= 18; ++row) {
    EXPECT_EQ(CellsText(sys.screen, row, 22, 61), std::string(40, ' ')) << row;
    EXPECT_TRUE(AllAttributes(sys.screen, row, 22, 61, platform::kStartupAttribute)) << row;
  }
  EXPECT_TRUE(UntouchedOutside({22, 4, 61, 18}));
  EXPECT_EQ(sys.screen.Window(), (Rect{1, 1, 80, 25}));
  EXPECT_EQ(sys.screen.Attribute(), platform::kStartupAttribute);
  sys.screen.GotoXY(1, 1);  // the next writes are relative to the whole screen
  sys.screen.Write("x");
  EXPECT_EQ(sys.screen.At(1, 1).ch, 'x');
}

TEST_F(WindowTest, SetColoursBlinksFrom16AndTakesTheBackgroundModulo8) {
  // Background 15 modulo 8 is 7, which goes in the high digit: 0x70.
  SetColours(0, 15);
  EXPECT_EQ(sys.screen.Attribute(), 0x70);
  // Text colour 20 is 16 + 4, so the blink bit 0x80 is set with colour 4. Background 9 modulo 8 is
  // 1, adding 0x10, which makes 0x94.
  SetColours(20, 9);
  EXPECT_EQ(sys.screen.Attribute(), 0x94);
}

}  // namespace
}  // namespace kinfolio
