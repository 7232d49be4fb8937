#pragma once
// The text cursor: hidden while menus and messages are up, shown again with its shape.

#include <cstdint>

namespace kinfolio {

// Mode 1 hides the text cursor (saving its shape), mode 0 shows it with the saved shape; any
// other mode does nothing.
void SetCursor(std::uint8_t mode);

}  // namespace kinfolio
