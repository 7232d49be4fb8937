/*
 * Keeps a text screen in memory and applies console writes to it within the current window. The
 * cursor is stored in screen coordinates and each operation leaves it inside the window, which is
 * why cells are indexed without a bounds check. Blanked cells take the current attribute, so
 * colours must be set before clearing or scrolling.
 */
#include "platform/screen_buffer.h"

namespace kinfolio::platform {

namespace {
bool OnScreen(int column, int row) {
  return column >= 1 && column <= kScreenColumns && row >= 1 && row <= kScreenRows;
}
}  // namespace

void ScreenBuffer::SetWindow(int left, int top, int right, int bottom) {
  if (!OnScreen(left, top) || !OnScreen(right, bottom) || left > right || top > bottom) return;
  window_ = Rect{left, top, right, bottom};
  cursor_column_ = left;
  cursor_row_ = top;
}

void ScreenBuffer::GotoXY(int column, int row) {
  // In a window whose left edge is 10, column 3 becomes screen column 12.
  const int x = window_.left + column - 1;
  const int y = window_.top + row - 1;
  if (column < 1 || row < 1 || x > window_.right || y > window_.bottom) return;
  cursor_column_ = x;
  cursor_row_ = y;
}

void ScreenBuffer::SetForeground(int colour) {
  const std::uint8_t blink = colour >= 16 ? 0x80 : 0x00;
  // Blink is rewritten on each call, so a colour below 16 turns it off: 20 over 0x17 gives 0x94,
  // then 4 gives 0x14.
  attr_ = static_cast<std::uint8_t>((attr_ & 0x70) | blink | (colour & 0x0F));
}

void ScreenBuffer::SetBackground(int colour) {
  attr_ = static_cast<std::uint8_t>((attr_ & 0x8F) | ((colour & 0x07) << 4));
}

void ScreenBuffer::ScrollUp() {
  // Runs from the top down so that each row is copied before it is overwritten; a one-row window
  // is only blanked.
  for (int row = window_.top; row < window_.bottom; ++row) {
    for (int column = window_.left; column <= window_.right; ++column) {
      At(column, row) = At(column, row + 1);
    }
  }
  for (int column = window_.left; column <= window_.right; ++column) {
    At(column, window_.bottom) = Cell{' ', attr_};
  }
}

void ScreenBuffer::Write(std::string_view bytes) {
  for (const char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    switch (byte) {
      case 7:
        ++bells_;
        continue;
      case 8:
        if (cursor_column_ > window_.left) --cursor_column_;
        continue;
      case 10:
        ++cursor_row_;
        break;
      case 13:
        cursor_column_ = window_.left;
        continue;
      default:
        At(cursor_column_, cursor_row_) = Cell{byte, attr_};
        // The wrap happens at once, so filling the window's bottom right cell already scrolls it.
        if (++cursor_column_ > window_.right) {
          cursor_column_ = window_.left;
          ++cursor_row_;
        }
        break;
    }
    if (cursor_row_ > window_.bottom) {
      ScrollUp();
      cursor_row_ = window_.bottom;
    }
  }
}

void ScreenBuffer::ClearWindow() {
  for (int row = window_.top; row <= window_.bottom; ++row) {
    for (int column = window_.left; column <= window_.right; ++column) {
      At(column, row) = Cell{' ', attr_};
    }
  }
  cursor_column_ = window_.left;
  cursor_row_ = window_.top;
}

void ScreenBuffer::ClearToEndOfRow() {
  for (int column = cursor_column_; column <= window_.right; ++column) {
    At(column, cursor_row_) = Cell{' ', attr_};
  }
}

}  // namespace kinfolio::platform
