#pragma once
// The fixed screen of interactive mode and its status line.

#include <cstdint>

namespace kinfolio {

// Draws the three windows, the form labels and the empty boxes; leaves StatusWindow selected.
void DrawMainScreen();
void DrawFormLabels();
void ShowToday();
void ShowRecordCount();
// 0 birthday order, 1 name order, 2 erases the indicator.
void ShowKeyIndicator(std::uint8_t mode);

}  // namespace kinfolio
