/*
 * Draws characters, text and frames into a row-by-row array of cells. Drawing calls test the clip
 * rectangle, which is kept within the canvas, so a cell that passes has a valid index. fill() and
 * box() go through put(), while put_text() places whole glyphs itself.
 */
#include "platform/win/tty/canvas.h"

#include <algorithm>

#include "platform/win/detail/cell_text.h"

namespace platform::win::tty {

Canvas::Canvas(int rows, int columns)
    : rows_(std::max(0, rows)),
      columns_(std::max(0, columns)),
      cells_(static_cast<std::size_t>(rows_) * columns_),
      clip_{0, 0, rows_, columns_} {}

// Cuts the rectangle to the canvas. On 10 columns, a clip at column 12 with width 5 gives left 12
// and right 10, and the width becomes 0, so nothing is drawn.
void Canvas::set_clip(const CellRect& clip) {
  int top = std::max(0, clip.row);
  int left = std::max(0, clip.column);
  int bottom = std::min(rows_, clip.bottom());
  int right = std::min(columns_, clip.right());
  clip_ = CellRect{top, left, std::max(0, bottom - top), std::max(0, right - left)};
}

void Canvas::clear_clip() { clip_ = CellRect{0, 0, rows_, columns_}; }

bool Canvas::inside(int row, int column) const { return clip_.contains(row, column); }

void Canvas::put(int row, int column, char ch, CellAttribute attribute) {
  if (!inside(row, column)) return;
  if (static_cast<unsigned char>(ch) < 32 || ch == 127) ch = ' ';
  detail::place_glyph(&cells_[row * columns_], columns_, column,
                      detail::Glyph{std::string(1, ch), 1}, attribute);
}

int Canvas::put_text(int row, int column, std::string_view text, CellAttribute attribute) {
  int c = column;
  for (const detail::Glyph& glyph : detail::glyphs_of(text)) {
    // A wide character must fit the clip whole; control characters are blanks already.
    if (!inside(row, c) || !inside(row, c + glyph.width - 1)) {
      // A wide character at the last clip column becomes a blank there, and that blank is not in
      // the returned count. Text starting left of the clip draws nothing.
      if (inside(row, c)) put(row, c, ' ', attribute);
      break;
    }
    detail::place_glyph(&cells_[row * columns_], columns_, c, glyph, attribute);
    c += glyph.width;
  }
  return c - column;
}

void Canvas::underline(int row, int column) {
  if (!inside(row, column)) return;
  // Adds the bit and keeps the colours already there.
  cells_[row * columns_ + column].attribute |= underline_attribute;
}

void Canvas::fill(const CellRect& rect, char ch, CellAttribute attribute) {
  for (int r = rect.row; r < rect.bottom(); ++r) {
    for (int c = rect.column; c < rect.right(); ++c) put(r, c, ch, attribute);
  }
}

void Canvas::box(const CellRect& rect, CellAttribute attribute) {
  // Smaller rectangles have no room for separate corners; 2 by 2 gives just four plus signs.
  if (rect.rows < 2 || rect.columns < 2) return;
  int top = rect.row;
  int bottom = rect.bottom() - 1;
  int left = rect.column;
  int right = rect.right() - 1;
  for (int c = left + 1; c < right; ++c) {
    put(top, c, '-', attribute);
    put(bottom, c, '-', attribute);
  }
  for (int r = top + 1; r < bottom; ++r) {
    put(r, left, '|', attribute);
    put(r, right, '|', attribute);
  }
  put(top, left, '+', attribute);
  put(top, right, '+', attribute);
  put(bottom, left, '+', attribute);
  put(bottom, right, '+', attribute);
}

std::string Canvas::row_text(int row) const {
  if (row < 0 || row >= rows_) return std::string();
  return detail::row_utf8(&cells_[row * columns_], columns_);
}

}  // namespace platform::win::tty
