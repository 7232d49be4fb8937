#pragma once
// Readable views of the in-memory screen for assertions.

#include <string>

#include "platform/screen_buffer.h"

namespace kinfolio::testing {

// Text of one screen row (1-based) as UTF-8, trailing blanks trimmed.
std::string RowText(const platform::ScreenBuffer& screen, int row);
// Text of columns first..last of a row, not trimmed.
std::string CellsText(const platform::ScreenBuffer& screen, int row, int first, int last);
// Rows first..last joined with '\n', each trimmed.
std::string ScreenText(const platform::ScreenBuffer& screen, int first = 1,
                       int last = platform::kScreenRows);
// Attributes of columns first..last of a row as two hex digits per cell, separated by blanks.
std::string RowAttributes(const platform::ScreenBuffer& screen, int row, int first = 1,
                          int last = platform::kScreenColumns);
// True when every cell of columns first..last of a row has this attribute.
bool AllAttributes(const platform::ScreenBuffer& screen, int row, int first, int last,
                   std::uint8_t attr);

}  // namespace kinfolio::testing
