#pragma once
// The fixed screen of interactive mode and its status line.

#include <cstdint>
#include <string_view>

#include "common/windows.h"

namespace kinfolio {

// Draws the three windows, the form labels and the empty boxes; leaves StatusWindow selected.
void DrawMainScreen();
// Writes every form label and its empty box in the selected ItemWindow.
void DrawFormLabels();
// Writes today's date on the status line, such as " Fri-05'th-Jan-24 ".
void ShowToday();
// Writes the number of items in the book on the status line, such as " 012 Records ".
void ShowRecordCount();
// 0 birthday order, 1 name order, 2 erases the indicator.
void ShowKeyIndicator(std::uint8_t mode);

}  // namespace kinfolio
