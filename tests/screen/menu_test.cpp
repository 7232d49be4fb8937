/*
 * Checks how the horizontal menu is painted, which keys move or finish a choice, and when it is
 * painted again. After a choice the whole screen is compared with one that DrawMenu painted from
 * scratch for the chosen item, so a stale highlight or description fails. That comparison leans on
 * the first test, which pins what DrawMenu itself puts in the cells. A call without redraw expects
 * the menu to be on the screen already, so those tests draw it first with the same current item.
 */
#include "screen/menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/windows.h"
#include "support/fakes.h"
#include "support/screen_dump.h"

namespace kinfolio {
namespace {

using testing::AllAttributes;
using testing::CellsText;
using testing::Key;
using testing::KeyStep;
using testing::RowText;

// Two items share their first letter.
constexpr BarMenu kMenu{
    4,
    {BarMenuItem{11, "ADD", "Add one."}, BarMenuItem{29, "FIND", "Find one."},
     BarMenuItem{47, "LIST", "List all."}, BarMenuItem{65, "FILE", "File it."}}};

class MenuTest : public testing::FakeSystemTest {
 protected:
  void SetUp() override { DefineWindow(status_, "", kStatusLayout, true); }

  // The screen as DrawMenu leaves it with `current` highlighted, drawn on a screen of its own.
  platform::ScreenBuffer::Cells DrawnWith(int current) {
    testing::FakeSystem fresh;
    // The window is set up on the new screen as in SetUp, so the cells around the menu can match
    // too.
    DefineWindow(status_, "", kStatusLayout, true);
    DrawMenu(status_, kMenu, current);
    // Returned by value, because the fresh system and its screen end with this call.
    return fresh.screen.AllCells();
  }

  TextWindow status_;
};

TEST_F(MenuTest, DrawShowsTheItemsWithTheCurrentOneHighlightedAndDescribed) {
  DrawMenu(status_, kMenu, 2);
  EXPECT_EQ(MenuRow, 23);
  EXPECT_EQ(DescriptionRow, 24);
  // An item starts with a blank at its column: ADD at 11 fills 12 to 14, and FIND at 29 begins in
  // column 30, which leaves the 15 blanks from 15 to 29.
  EXPECT_EQ(RowText(sys.screen, 23), std::string(11, ' ') + "ADD" + std::string(15, ' ') + "FIND" +
                                         std::string(14, ' ') + "LIST" + std::string(14, ' ') +
                                         "FILE");
  // A plain item: blank and choice letter in yellow on black, the rest in the window's colours.
  EXPECT_EQ(testing::RowAttributes(sys.screen, 23, 11, 15), "0E 0E 03 03 03");
  EXPECT_TRUE(AllAttributes(sys.screen, 23, 29, 34, 0x70));  // the current item, blanks included
  EXPECT_EQ(RowText(sys.screen, 24), " Find one.");
  EXPECT_TRUE(AllAttributes(sys.screen, 24, 1, 80, 0x0E));
  EXPECT_EQ(sys.screen.Attribute(), 0x03);
}

// A first letter finishes the choice at once, without Enter. The lowest matching item wins
// wherever the highlight is: f on FILE, item 4, takes FIND, item 2.
TEST_F(MenuTest, ChoosingMovesWrapsAndTakesFirstLettersSilently) {
  const struct {
    const char* name;
    int start;
    std::vector<KeyStep> keys;
    int chosen;
  } cases[] = {
      {"left wraps to the last", 1, {Key::Left, Key::Enter}, 4},
      {"right wraps to the first", 4, {Key::Right, Key::Enter}, 1},
      {"there and back", 2, {Key::Right, Key::Right, Key::Left, Key::Enter}, 3},
      {"letter of another item", 1, {"L"}, 3},
      {"letter of the current item", 3, {"L"}, 3},
      {"lower case", 1, {"l"}, 3},
      {"shared letter takes the lower item", 4, {"f"}, 2},
      {"keys that change nothing",
       2,
       {"Z", "q", "7", Key::Esc, Key::Up, Key::Down, Key::F1, Key::Tab, Key::Enter},
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DrawMenu(status_, kMenu, c.start);
    for (const KeyStep& step : c.keys) sys.keyboard.Script({step});
    int current = c.start;
    ChooseMenuItem(status_, kMenu, current, false);
    EXPECT_EQ(current, c.chosen);
    EXPECT_EQ(sys.keyboard.Remaining(), 0u);
    EXPECT_EQ(sys.speaker.tones.size(), 0u);
    EXPECT_EQ(sys.screen.AllCells(), DrawnWith(c.chosen));
  }
}

TEST_F(MenuTest, WithoutRedrawAndWithoutAMoveTheScreenStaysAsItWas) {
  DrawMenu(status_, kMenu, 2);
  sys.screen.GotoXY(1, 23);
  sys.screen.Write("junk");  // not redrawn by the call
  // Taken after the junk is written, so a repaint would show up as a difference.
  const platform::ScreenBuffer::Cells before = sys.screen.AllCells();
  // Q and 9 begin no item name; a letter such as F would finish the choice before Enter.
  sys.keyboard.Script({"Q", Key::Esc, Key::Up, "9", Key::Enter});
  int current = 2;
  ChooseMenuItem(status_, kMenu, current, false);
  EXPECT_EQ(current, 2);
  EXPECT_EQ(sys.screen.AllCells(), before);
}

TEST_F(MenuTest, RedrawPaintsTheMenuOverWhatWasThere) {
  sys.screen.GotoXY(1, 23);
  // 160 characters cover both menu rows, 23 and 24.
  sys.screen.Write(std::string(160, 'x'));
  sys.keyboard.Press(Key::Enter);
  int current = 3;
  ChooseMenuItem(status_, kMenu, current, true);
  EXPECT_EQ(current, 3);
  EXPECT_EQ(sys.screen.AllCells(), DrawnWith(3));
}

TEST_F(MenuTest, FindMenuLetterComparesExactly) {
  int index = 0;
  EXPECT_TRUE(FindMenuLetter(kMenu, 'F', index));
  EXPECT_EQ(index, 2);
  // Set back to 0 so that the last check shows a failed search leaving the index alone.
  index = 0;
  EXPECT_FALSE(FindMenuLetter(kMenu, 'f', index));
  EXPECT_FALSE(FindMenuLetter(kMenu, 'Q', index));
  EXPECT_EQ(index, 0);
}

}  // namespace
}  // namespace kinfolio
