/*
 * Turns cells of the in-memory screen into strings and answers that tests can compare. CellsText
 * converts the characters, RowText trims a full row of them and ScreenText joins such rows, while
 * the attribute functions read the cells directly. Column and row ranges include both ends.
 */
#include "support/screen_dump.h"

#include <cstdio>

#include "text/cp437.h"

namespace kinfolio::testing {

std::string CellsText(const platform::ScreenBuffer& screen, int row, int first, int last) {
  std::string text;
  for (int column = first; column <= last; ++column) {
    AppendUtf8(text, kCp437Unicode[screen.At(column, row).ch]);
  }
  return text;
}

std::string RowText(const platform::ScreenBuffer& screen, int row) {
  // Code page byte 255 becomes a no-break space, which the trimming below does not remove.
  std::string text = CellsText(screen, row, 1, platform::kScreenColumns);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string ScreenText(const platform::ScreenBuffer& screen, int first, int last) {
  std::string text;
  for (int row = first; row <= last; ++row) {
    if (row > first) text += '\n';
    text += RowText(screen, row);
  }
  return text;
}

std::string RowAttributes(const platform::ScreenBuffer& screen, int row, int first, int last) {
  std::string text;
  for (int column = first; column <= last; ++column) {
    char hex[4];
    // Two digits and the terminating zero fit in hex: attribute 7 gives "07".
    std::snprintf(hex, sizeof hex, "%02X", screen.At(column, row).attr);
    if (column > first) text += ' ';
    text += hex;
  }
  return text;
}

bool AllAttributes(const platform::ScreenBuffer& screen, int row, int first, int last,
                   std::uint8_t attr) {
  // An empty range, with first above last, gives true.
  for (int column = first; column <= last; ++column) {
    if (screen.At(column, row).attr != attr) return false;
  }
  return true;
}

}  // namespace kinfolio::testing
