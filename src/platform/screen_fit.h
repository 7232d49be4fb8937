#pragma once
// How the 80x25 screen fits a terminal: whole on 25 rows or more; on 24 rows the bottom row shows
// the message line whenever it holds anything (errors, questions, a listing's prompts) and the
// row above it otherwise; on anything smaller not at all.

#include "platform/screen_buffer.h"

namespace kinfolio::platform {

inline constexpr int kFewestTerminalColumns = kScreenColumns;
inline constexpr int kFewestTerminalRows = kScreenRows - 1;

constexpr bool ScreenFits(int columns, int rows) {
  return columns >= kFewestTerminalColumns && rows >= kFewestTerminalRows;
}

// A row holds something when a cell shows a glyph or a background other than black.
inline bool RowHoldsAnything(const ScreenBuffer& buffer, int row) {
  for (int column = 1; column <= kScreenColumns; ++column) {
    const Cell& cell = buffer.At(column, row);
    const bool blank_glyph = cell.ch == ' ' || cell.ch == 0 || cell.ch == 255;
    if (!blank_glyph || BackgroundOf(cell.attr) != 0) return true;
  }
  return false;
}

// What a terminal of `terminal_rows` rows (at least kFewestTerminalRows) shows of the buffer.
class ScreenFit {
 public:
  ScreenFit(const ScreenBuffer& buffer, int terminal_rows)
      : rows_(terminal_rows >= kScreenRows ? kScreenRows : kFewestTerminalRows),
        last_row_source_(rows_ == kScreenRows || RowHoldsAnything(buffer, kScreenRows)
                             ? kScreenRows
                             : kScreenRows - 1) {}

  // Terminal rows the screen takes.
  int Rows() const { return rows_; }
  // The buffer row that terminal row `row` (1-based, up to Rows()) shows.
  int SourceRow(int row) const { return row == rows_ ? last_row_source_ : row; }
  // The terminal row of a cursor on buffer row `row`, or 0 when that row is not shown.
  int TerminalRowOf(int row) const {
    if (row < rows_) return row;
    return row == last_row_source_ ? rows_ : 0;
  }

 private:
  int rows_;
  int last_row_source_;
};

}  // namespace kinfolio::platform
