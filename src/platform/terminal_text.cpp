/*
 * Picks the glyph for a cell's byte by locale, and words the size notice from the same limits that
 * ScreenFits tests, so both name one minimum.
 */
#include "platform/terminal_text.h"

#include "platform/screen_fit.h"
#include "text/cp437.h"

namespace kinfolio::platform {

char32_t CellGlyph(std::uint8_t byte, bool utf8) {
  if (utf8) return kCp437Unicode[byte];
  return static_cast<char32_t>(Cp437Ascii(byte));
}

std::string SizeNotice(int columns, int rows) {
  return "Kinfolio needs a terminal of at least " + std::to_string(kFewestTerminalColumns) + "x" +
         std::to_string(kFewestTerminalRows) + "; this one is " + std::to_string(columns) + "x" +
         std::to_string(rows) + ".";
}

}  // namespace kinfolio::platform
