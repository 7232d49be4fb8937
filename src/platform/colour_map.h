#pragma once
// PC text colours on a terminal: the PC palette order differs from the ANSI one, bright
// foregrounds become bright colours or bold, and backgrounds have eight colours only.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/screen_buffer.h"

namespace kinfolio::platform {

// ANSI colour number of PC colours 0..7: black, blue, green, cyan, red, magenta, brown, light grey.
inline constexpr std::array<int, 8> kPcToAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

// How many colours the terminal can show.
enum class ColourDepth {
  kNone,     // attributes only
  kEight,    // bright foregrounds as bold
  kSixteen,  // bright foregrounds as ANSI colours 8..15
};

// A cell's colours as the terminal shows them.
struct TerminalColour {
  int foreground = 7;  // terminal colour number
  int background = 0;  // terminal colour number, 0..7
  bool bold = false;
  bool blink = false;
  bool reverse = false;  // stands in for a background where there are no colours
  friend bool operator==(const TerminalColour&, const TerminalColour&) = default;
};

// The depth a terminal with this many colours and colour pairs can show.
constexpr ColourDepth DepthFor(int colours, int pairs) {
  if (colours >= 16 && pairs >= 16 * 8) return ColourDepth::kSixteen;
  if (colours >= 8 && pairs >= 8 * 8) return ColourDepth::kEight;
  return ColourDepth::kNone;
}

// How a cell's attribute is shown at this depth.
constexpr TerminalColour TerminalColourOf(std::uint8_t attr, ColourDepth depth) {
  const int foreground = ForegroundOf(attr);
  const int background = BackgroundOf(attr);
  const bool bright = foreground >= 8;
  TerminalColour colour;
  colour.blink = BlinkOf(attr);
  switch (depth) {
    case ColourDepth::kSixteen:
      colour.foreground = kPcToAnsi[foreground & 7] + (bright ? 8 : 0);
      colour.background = kPcToAnsi[background];
      break;
    case ColourDepth::kEight:
      colour.foreground = kPcToAnsi[foreground & 7];
      colour.background = kPcToAnsi[background];
      colour.bold = bright;
      break;
    case ColourDepth::kNone:
      colour.bold = bright;
      colour.reverse = background != 0;
      break;
  }
  return colour;
}

// Colour pair number of a foreground and background: one pair for every combination, pair 0
// being black on black. Pairs needed: 8 * the number of foreground colours.
constexpr int ColourPairOf(const TerminalColour& colour) {
  return colour.foreground * 8 + colour.background;
}

// The SGR sequence of the line console for PC foreground 0..15 (16 and up: blinking) on PC
// background 0..7 (taken modulo 8). Bright foregrounds use ANSI 90..97; background 0 is the
// terminal's default background (SGR 49).
std::string SgrFor(int foreground, int background);

// The SGR sequence back to the terminal's own colours.
inline constexpr std::string_view kSgrReset = "\x1b[0m";

}  // namespace kinfolio::platform
