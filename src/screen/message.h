#pragma once
// The message line (row 25) and the two-row key help panels (rows 23 and 24).

#include <array>
#include <cstdint>
#include <string_view>

#include "screen/window.h"

namespace kinfolio {

// Inside a segment, byte 2 switches to the highlight colours and byte 5 back to the panel's.
inline constexpr char kHighlightOn = 2;
inline constexpr char kHighlightOff = 5;

struct KeyHelpPanel {
  std::uint8_t Foreground = 15;
  std::uint8_t Background = 2;
  std::array<std::string_view, 5> Segments{};  // 1-3 on the first help row, 4-5 on the second
};

// Makes `w`, a window over the whole screen, the one that the message line and the key help panels
// are written in and whose colours they leave behind. Until then it is the whole screen in cyan on
// black. `w` must outlive its use.
void SetMessageWindow(const TextWindow& w);

// "Error: " + text + ", any key to continue." in white on red, waits for a key, blanks the row.
void ShowError(std::string_view text, bool beep);
// Asks on row 25 until Y or N (either case); true for Y.
bool AskYesNo(std::string_view question);
// Blanks rows 23 and 24 in the panel's colours and writes segments 1-3 on the first, 4-5 on the
// second.
void ShowKeyHelp(const KeyHelpPanel& panel);

}  // namespace kinfolio
