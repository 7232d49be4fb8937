#pragma once
// What the screen terminal shows as text: the glyphs of the cells and the notice of a terminal
// too small for the screen.

#include <cstdint>
#include <string>

namespace kinfolio::platform {

// The glyph a terminal shows for a CP437 byte: its Unicode character in a UTF-8 locale, else the
// nearest ASCII character.
char32_t CellGlyph(std::uint8_t byte, bool utf8);

// The notice shown instead of the screen on a terminal smaller than 80x24.
std::string SizeNotice(int columns, int rows);

}  // namespace kinfolio::platform
