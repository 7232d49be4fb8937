#include "screen/cursor.h"

#include "platform/screen_buffer.h"
#include "screen/window.h"

namespace kinfolio {

namespace {

// Shape of the cursor before the last hide; start and end line 0 until the first hide.
platform::CursorShape saved_cursor_shape{0, 0};

// The shape whose start line has bit 5 set, which hides the cursor.
constexpr platform::CursorShape kHiddenCursor{32, 0};

}  // namespace

void SetCursor(std::uint8_t mode) {
  platform::ScreenBuffer& screen = Screen();
  if (mode == 1) {
    saved_cursor_shape = screen.GetCursorShape();
    screen.SetCursorShape(kHiddenCursor);
  } else if (mode == 0) {
    screen.SetCursorShape(saved_cursor_shape);
  }
}

}  // namespace kinfolio
