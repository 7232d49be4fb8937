#pragma once
// The 80x25 text screen as PC video memory: one CP437 byte and one colour attribute per cell,
// together with the console state that writes act on (current window, cursor, colours).
// Console operations only change this value; the terminal renderer presents it.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kinfolio::platform {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;

// PC attribute byte: bits 0-3 foreground, bits 4-6 background, bit 7 blink.
inline constexpr std::uint8_t kStartupAttribute = 0x07;  // light grey on black

constexpr std::uint8_t MakeAttribute(int foreground, int background) {
  return static_cast<std::uint8_t>((foreground & 0x0F) | ((background & 0x07) << 4));
}
constexpr int ForegroundOf(std::uint8_t attr) {
  return attr & 0x0F;
}
constexpr int BackgroundOf(std::uint8_t attr) {
  return (attr >> 4) & 0x07;
}
constexpr bool BlinkOf(std::uint8_t attr) {
  return (attr & 0x80) != 0;
}

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = kStartupAttribute;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// A rectangle of 1-based screen columns and rows, both ends included.
struct Rect {
  int left = 1;
  int top = 1;
  int right = kScreenColumns;
  int bottom = kScreenRows;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// Start and end scan line of the text cursor; bit 5 of the start line hides it.
struct CursorShape {
  std::uint8_t start = 6;
  std::uint8_t end = 7;
  friend bool operator==(const CursorShape&, const CursorShape&) = default;
};

class ScreenBuffer {
 public:
  using Cells = std::array<Cell, kScreenColumns * kScreenRows>;

  // Makes the rectangle the console window and puts the cursor at its top-left cell.
  // A rectangle that does not fit the screen is ignored.
  void SetWindow(int left, int top, int right, int bottom);
  // The current console window.
  Rect Window() const { return window_; }

  // Cursor position relative to the current window; a position outside it is ignored.
  void GotoXY(int column, int row);
  int WhereX() const { return cursor_column_ - window_.left + 1; }
  int WhereY() const { return cursor_row_ - window_.top + 1; }
  // Cursor position on the screen, 1-based.
  int CursorColumn() const { return cursor_column_; }
  int CursorRow() const { return cursor_row_; }

  // Colour 16 and above is blinking text in colour % 16.
  void SetForeground(int colour);
  // Taken modulo 8.
  void SetBackground(int colour);
  std::uint8_t Attribute() const { return attr_; }
  void SetAttribute(std::uint8_t attr) { attr_ = attr; }

  // Writes bytes at the cursor in the current colours, wrapping at the window's right edge and
  // scrolling the window at its bottom. 7 rings the bell, 8 moves back one column (not past the
  // window's left edge), 10 moves down one row, 13 returns to the window's left edge; every
  // other byte is shown as its glyph.
  void Write(std::string_view bytes);
  // Blanks the window in the current colours and puts the cursor at its top-left cell.
  void ClearWindow();
  // Blanks from the cursor to the window's right edge in the current colours.
  void ClearToEndOfRow();

  CursorShape GetCursorShape() const { return cursor_shape_; }
  void SetCursorShape(CursorShape shape) { cursor_shape_ = shape; }
  bool CursorVisible() const { return (cursor_shape_.start & 0x20) == 0; }

  // 1-based screen coordinates.
  const Cell& At(int column, int row) const { return cells_[Index(column, row)]; }
  Cell& At(int column, int row) { return cells_[Index(column, row)]; }
  const Cells& AllCells() const { return cells_; }

  // Bells rung by writing character 7 so far; the renderer turns new ones into sound.
  int BellCount() const { return bells_; }

 private:
  static int Index(int column, int row) { return (row - 1) * kScreenColumns + (column - 1); }
  void ScrollUp();

  Cells cells_{};
  Rect window_{};
  int cursor_column_ = 1;
  int cursor_row_ = 1;
  std::uint8_t attr_ = kStartupAttribute;
  CursorShape cursor_shape_{};
  int bells_ = 0;
};

}  // namespace kinfolio::platform
