/*
 * These tests script keystrokes, run PrinterSetupForm on the fake screen and compare its return
 * value, the PageSetup it filled in, the tones and the screen pictures. Some tests use the
 * fixture's own keyboard; the table-driven ones install a new one for each case, because the form
 * reads whichever keyboard Sys() points to at the time. Screen and speaker are shared by all the
 * cases of a test. A picture is taken each time the form waits at an AtWait step, before that
 * step's keys are delivered.
 */
#include "listing/printer_setup.h"

#include <gtest/gtest.h>

#include "listing_fixture.h"
#include "support/screen_dump.h"

namespace kinfolio::testing {
namespace {

using platform::Tone;

// Played when a field is left with a value out of its range. Tones are compared exactly, so order
// and length matter as well as pitch.
const std::vector<Tone> kRefusal = {{220, 50}, {500, 60}, {200, 50}};
// Played for a single keystroke the editor does not take, such as a letter or a digit too many;
// the value typed so far stays.
constexpr Tone kBeep{220, 200};

// The speaker records one flat list of tones, so two refusals are expected as six tones in a row,
// not as two groups.
std::vector<Tone> Sounds(std::initializer_list<std::vector<Tone>> parts) {
  std::vector<Tone> all;
  for (const std::vector<Tone>& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

class PrinterSetupTest : public ListingTest {};

// The second call gets the 50 and 120 left in setup by the first, yet must show and return 66 and
// 80: the form resets the caller's values when it opens.
TEST_F(PrinterSetupTest, OpensWithTheDefaultsEveryTime) {
  keys.AtWait({"50", Key::Tab, "120", Key::F2}).AtWait({Key::Esc});
  PageSetup setup;
  EXPECT_TRUE(PrinterSetupForm(setup));
  EXPECT_EQ(setup, (PageSetup{50, 120, 4, 4, 0, 0}));
  EXPECT_FALSE(PrinterSetupForm(setup));
  EXPECT_EQ(setup, PageSetup{});

  ASSERT_EQ(keys.screens_at_waits.size(), 2u);
  for (const platform::ScreenBuffer& shown : keys.screens_at_waits) {
    EXPECT_EQ(CellsText(shown, 4, 22, 61), "╔═══════════ Printer Setup ════════════╗");
    EXPECT_EQ(CellsText(shown, 6, 22, 61), "║      Page length [1..99]:  66        ║");
    EXPECT_EQ(CellsText(shown, 7, 22, 61), "║                                      ║");
    EXPECT_EQ(CellsText(shown, 8, 22, 61), "║      Page width [1..255]:  80        ║");
    EXPECT_EQ(CellsText(shown, 10, 22, 61), "║        Top margin [0..9]:  4         ║");
    EXPECT_EQ(CellsText(shown, 12, 22, 61), "║     Bottom margin [0..9]:  4         ║");
    EXPECT_EQ(CellsText(shown, 14, 22, 61), "║       Left margin [0..9]:  0         ║");
    EXPECT_EQ(CellsText(shown, 16, 22, 61), "║      Right margin [0..9]:  0         ║");
    EXPECT_EQ(CellsText(shown, 18, 22, 61), "╚══════════════════════════════════════╝");
    // Labels in white on magenta, the boxes in black on light grey.
    EXPECT_TRUE(AllAttributes(shown, 6, 24, 49, platform::MakeAttribute(15, 5)));
    // A box is one blank, the digits and one blank: two digits fill columns 50 to 53, three fill
    // 50 to 54, and a single digit ends at 52, where the label colour resumes.
    EXPECT_TRUE(AllAttributes(shown, 6, 50, 53, platform::MakeAttribute(0, 7)));
    EXPECT_TRUE(AllAttributes(shown, 8, 50, 54, platform::MakeAttribute(0, 7)));
    EXPECT_TRUE(AllAttributes(shown, 16, 50, 52, platform::MakeAttribute(0, 7)));
    EXPECT_TRUE(AllAttributes(shown, 16, 53, 59, platform::MakeAttribute(15, 5)));
    // The editor starts on the page length.
    EXPECT_EQ(shown.CursorColumn(), 51);
    EXPECT_EQ(shown.CursorRow(), 6);
  }
}

// A refused value keeps the form open on the same field, whichever key tried to leave it, and the
// next typing replaces it.
TEST_F(PrinterSetupTest, ValuesOutsideTheirRangeAreRefused) {
  struct Case {
    std::string name;
    std::vector<KeyStep> keys;
    bool accepted;
    // Checked after Esc too, since a field is stored when it is left: with 5, Tab, 0, Esc, Esc the
    // form returns false but the page length stays 5.
    PageSetup result;
    std::vector<Tone> sounds;
  };
  const std::vector<Case> cases = {
      {"page length 0", {"0", Key::Enter, Key::Esc}, false, {}, kRefusal},
      {"a third digit of the page length", {"100", Key::F2}, true, {10, 80, 4, 4, 0, 0}, {kBeep}},
      {"page length 99", {"99", Key::F2}, true, {99, 80, 4, 4, 0, 0}, {}},
      {"page widths 256 and 999, then 255",
       {Key::Tab, "256", Key::Enter, "999", Key::Enter, "255", Key::F2},
       true,
       {66, 255, 4, 4, 0, 0},
       Sounds({kRefusal, kRefusal})},
      {"page width 1", {Key::Tab, "1", Key::F2}, true, {66, 1, 4, 4, 0, 0}, {}},
      {"an emptied margin, then 0",
       {Key::Down, Key::Down, Key::CtrlY, Key::Enter, "0", Key::F2},
       true,
       {66, 80, 0, 4, 0, 0},
       kRefusal},
      {"letters are not digits", {"5a", Key::F2}, true, {5, 80, 4, 4, 0, 0}, {kBeep}},
      {"esc on a refused value needs a second esc",
       {"5", Key::Tab, "0", Key::Esc, Key::Esc},
       false,
       {5, 80, 4, 4, 0, 0},
       kRefusal},
      {"f2 on a refused value does not close the form",
       {"0", Key::F2, "12", Key::F2},
       true,
       {12, 80, 4, 4, 0, 0},
       kRefusal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ListingKeyboard keyboard(sys.screen);
    // Must be set before the form runs; with a keyboard of its own, a case cannot be fed keys that
    // an earlier one left unread.
    platform::Sys().keyboard = &keyboard;
    for (const KeyStep& step : c.keys) keyboard.Typed({step});
    // Without this, the refusals of earlier cases would count towards this one.
    sys.speaker.tones.clear();
    PageSetup setup;
    EXPECT_EQ(PrinterSetupForm(setup), c.accepted);
    EXPECT_EQ(setup, c.result);
    EXPECT_EQ(sys.speaker.tones, c.sounds);
    // Shows that the form did not close early: had the first F2 closed it on the refused 0, the 12
    // and the second F2 would still be queued.
    EXPECT_TRUE(keyboard.Drained());
  }
}

TEST_F(PrinterSetupTest, ARefusedValueShowsTheStoredOneAgain) {
  keys.Typed({Key::Tab, "0", Key::Enter}).AtWait({Key::Esc});
  PageSetup setup;
  EXPECT_FALSE(PrinterSetupForm(setup));
  ASSERT_EQ(keys.screens_at_waits.size(), 1u);
  const platform::ScreenBuffer& shown = keys.screens_at_waits[0];
  EXPECT_EQ(CellsText(shown, 8, 22, 61), "║      Page width [1..255]:  80        ║");
  // The cursor is still on the page width, so Enter did not move on to the top margin.
  EXPECT_EQ(shown.CursorRow(), 8);
  EXPECT_TRUE(AllAttributes(shown, 8, 50, 54, platform::MakeAttribute(0, 7)));
}

// A field visited again shows its value in a blank box, not written over what was typed.
TEST_F(PrinterSetupTest, AValueVisitedAgainIsShownInABlankBox) {
  // Without blanking, 80 written over 080 would read 800, and 9 over 09 would read 99.
  const struct {
    const char* name;
    std::vector<KeyStep> keys;
    int row;
    std::string shown;
  } cases[] = {
      {"080 in the page width",
       {Key::Tab, "080", Key::Tab, Key::Up},
       8,
       "║      Page width [1..255]:  80        ║"},
      {"09 in the page length",
       {"09", Key::Tab, Key::Up},
       6,
       "║      Page length [1..99]:  9         ║"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ListingKeyboard keyboard(sys.screen);
    platform::Sys().keyboard = &keyboard;
    for (const KeyStep& step : c.keys) keyboard.Typed({step});
    keyboard.AtWait({Key::Esc});
    PageSetup setup;
    EXPECT_FALSE(PrinterSetupForm(setup));
    ASSERT_EQ(keyboard.screens_at_waits.size(), 1u);
    const platform::ScreenBuffer& shown = keyboard.screens_at_waits[0];
    EXPECT_EQ(CellsText(shown, c.row, 22, 61), c.shown);
    EXPECT_EQ(shown.CursorRow(), c.row);
    EXPECT_EQ(shown.CursorColumn(), 51);
  }
}

// The fields form a ring in the order of PageSetup's members. Up from the page length goes to the
// right margin, which takes the 7, and Tab from there returns to the page length for the 33. F2
// accepts from whichever field is current.
TEST_F(PrinterSetupTest, FieldsWrapAndEveryTypedValueIsKept) {
  struct Case {
    std::string name;
    std::vector<KeyStep> keys;
    PageSetup result;
  };
  const std::vector<Case> cases = {
      {"up from the page length reaches the right margin",
       {Key::Up, "7", Key::Tab, "33", Key::F2},
       {33, 80, 4, 4, 0, 7}},
      {"ctrl-e is up, ctrl-x and enter are down",
       {Key::CtrlE, "1", Key::CtrlE, "2", Key::CtrlX, Key::Enter, "40", Key::F2},
       {40, 80, 4, 4, 2, 1}},
      {"every field, then f2 from the bottom margin",
       {"60", Key::Tab, "132", Key::Down, "3", Key::Enter, "2", Key::Enter, "5", Key::Enter, "6",
        Key::Up, Key::Up, Key::F2},
       {60, 132, 3, 2, 5, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ListingKeyboard keyboard(sys.screen);
    platform::Sys().keyboard = &keyboard;
    for (const KeyStep& step : c.keys) keyboard.Typed({step});
    PageSetup setup;
    EXPECT_TRUE(PrinterSetupForm(setup));
    EXPECT_EQ(setup, c.result);
    EXPECT_TRUE(keyboard.Drained());
    // The tones are not cleared between cases, so this covers the earlier cases as well.
    EXPECT_TRUE(sys.speaker.tones.empty());
  }
}

}  // namespace
}  // namespace kinfolio::testing
