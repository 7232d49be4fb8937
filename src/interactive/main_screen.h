#pragma once
// The fixed screen of interactive mode and its status line.

#include <string_view>

#include "common/windows.h"
#include "store/rings.h"

namespace kinfolio {

// Draws the three windows, the form labels and the empty boxes; leaves StatusWindow selected.
void DrawMainScreen();
// Writes today's date on the status line, such as " Fri-05'th-Jan-24 ".
void ShowToday();
// Writes the number of items in the book on the status line, such as " 012 Records ".
void ShowRecordCount();
// Names the order of FIND on the status line.
void ShowKeyIndicator(BookOrder order);
// Erases the order's name from the status line.
void ClearKeyIndicator();

}  // namespace kinfolio
