/*
 * Pins how PC text attributes become terminal colours at each colour depth. An attribute goes
 * through TerminalColourOf, and its result through ColourPairOf, which must number the
 * combinations without clashes. DepthFor picks the depth that a terminal's colours and pairs
 * allow, and SgrFor writes the same palette as escape sequences.
 */
#include "platform/colour_map.h"

#include <gtest/gtest.h>

#include <set>

namespace kinfolio::platform {
namespace {

TEST(TerminalColourOf, MapsThePcPaletteToAnsiWithBrightColoursOnSixteenColourTerminals) {
  // PC order: black, blue, green, cyan, red, magenta, brown, light grey, then the bright forms.
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  // PC and ANSI number red and blue the other way round: bits 1 and 4 trade places while green (2)
  // and bright (8) stay, so 3 (cyan) becomes 6 and 12 (light red) becomes 9.
  for (int pc = 0; pc < 16; ++pc) {
    const TerminalColour colour = TerminalColourOf(MakeAttribute(pc, 0), ColourDepth::kSixteen);
    EXPECT_EQ(colour.foreground, expected[pc]) << "PC colour " << pc;
    EXPECT_FALSE(colour.bold) << "PC colour " << pc;
  }
}

TEST(TerminalColourOf, ShowsBrightColoursAsBoldOnEightColourTerminals) {
  const TerminalColour light_blue = TerminalColourOf(MakeAttribute(9, 0), ColourDepth::kEight);
  EXPECT_EQ(light_blue.foreground, 4);
  EXPECT_TRUE(light_blue.bold);
  const TerminalColour brown = TerminalColourOf(MakeAttribute(6, 0), ColourDepth::kEight);
  EXPECT_EQ(brown.foreground, 3);
  EXPECT_FALSE(brown.bold);
}

TEST(TerminalColourOf, TakesBackgroundsModuloEightAndKeepsBlink) {
  // The highlight: black on 15, which shows as black on light grey.
  const TerminalColour highlight = TerminalColourOf(MakeAttribute(0, 15), ColourDepth::kSixteen);
  EXPECT_EQ(highlight.foreground, 0);
  EXPECT_EQ(highlight.background, 7);
  const TerminalColour on_red = TerminalColourOf(MakeAttribute(15, 4), ColourDepth::kSixteen);
  EXPECT_EQ(on_red.background, 1);
  EXPECT_FALSE(on_red.blink);
  // Blink is the top bit of the attribute byte.
  const auto blinking = static_cast<std::uint8_t>(MakeAttribute(14, 1) | 0x80);
  EXPECT_TRUE(TerminalColourOf(blinking, ColourDepth::kEight).blink);
}

TEST(TerminalColourOf, UsesReverseForBackgroundsWithoutColours) {
  EXPECT_TRUE(TerminalColourOf(MakeAttribute(0, 7), ColourDepth::kNone).reverse);
  EXPECT_FALSE(TerminalColourOf(MakeAttribute(7, 0), ColourDepth::kNone).reverse);
  EXPECT_TRUE(TerminalColourOf(MakeAttribute(15, 0), ColourDepth::kNone).bold);
}

TEST(ColourPairOf, GivesEveryCombinationItsOwnPairWithinTheTerminalsPairs) {
  for (const auto& [depth, pairs] :
       {std::pair{ColourDepth::kSixteen, 128}, std::pair{ColourDepth::kEight, 64}}) {
    std::set<int> seen;
    std::set<std::pair<int, int>> colours;
    // Stops below 128 to leave blink out. With eight colours, bright and plain foregrounds fold
    // together, so 128 attributes give 64 combinations.
    for (int attr = 0; attr < 128; ++attr) {
      const TerminalColour colour = TerminalColourOf(static_cast<std::uint8_t>(attr), depth);
      const int pair = ColourPairOf(colour);
      EXPECT_GE(pair, 0);
      EXPECT_LT(pair, pairs);
      // A pair is recorded only the first time its combination turns up, so the two sets match in
      // size only if no two combinations share a pair.
      if (colours.insert({colour.foreground, colour.background}).second) seen.insert(pair);
    }
    EXPECT_EQ(seen.size(), colours.size());
  }
  EXPECT_EQ(ColourPairOf(TerminalColour{0, 0}), 0);  // the one pair that is black on black
}

TEST(DepthFor, NeedsEnoughPairsForEveryCombination) {
  EXPECT_EQ(DepthFor(256, 65536), ColourDepth::kSixteen);
  EXPECT_EQ(DepthFor(16, 256), ColourDepth::kSixteen);
  // Sixteen foregrounds over eight backgrounds need 128 pairs, so 64 pairs bring a 16-colour
  // terminal down to eight colours.
  EXPECT_EQ(DepthFor(16, 64), ColourDepth::kEight);
  EXPECT_EQ(DepthFor(8, 64), ColourDepth::kEight);
  EXPECT_EQ(DepthFor(8, 32), ColourDepth::kNone);
  EXPECT_EQ(DepthFor(0, 0), ColourDepth::kNone);
}

TEST(SgrFor, WritesPcColoursAsAnsiWithBrightForegroundsInTheNinetyRange) {
  EXPECT_EQ(SgrFor(7, 0), "\x1b[0;37;49m");  // black is the terminal's own background
  EXPECT_EQ(SgrFor(2, 8), "\x1b[0;32;49m");
  EXPECT_EQ(SgrFor(1, 6), "\x1b[0;34;43m");
  EXPECT_EQ(SgrFor(14, 1), "\x1b[0;93;44m");
  EXPECT_EQ(SgrFor(4, 15), "\x1b[0;31;47m");  // background modulo 8
  // Adding 16 to the foreground asks for blink (5); the remaining 12, light red, is ANSI 9,
  // written as 91.
  EXPECT_EQ(SgrFor(16 + 12, 0), "\x1b[0;5;91;49m");
}

}  // namespace
}  // namespace kinfolio::platform
