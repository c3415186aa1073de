#include "platform/win/tty/canvas.h"

#include <algorithm>

namespace platform::win::tty {

Canvas::Canvas(int rows, int columns)
    : rows_(std::max(0, rows)),
      columns_(std::max(0, columns)),
      cells_(static_cast<std::size_t>(rows_) * columns_),
      clip_{0, 0, rows_, columns_} {}

void Canvas::set_clip(const CellRect& clip) {
  int top = std::max(0, clip.row);
  int left = std::max(0, clip.column);
  int bottom = std::min(rows_, clip.bottom());
  int right = std::min(columns_, clip.right());
  clip_ = CellRect{top, left, std::max(0, bottom - top), std::max(0, right - left)};
}

void Canvas::clear_clip() { clip_ = CellRect{0, 0, rows_, columns_}; }

bool Canvas::inside(int row, int column) const { return clip_.contains(row, column); }

void Canvas::put(int row, int column, CanvasCell cell) {
  if (!inside(row, column)) return;
  cells_[row * columns_ + column] = cell;
}

void Canvas::put_text(int row, int column, std::string_view text, CellAttribute attribute) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    char ch = text[i];
    // Control characters would move the terminal's cursor.
    if (static_cast<unsigned char>(ch) < 32 || ch == 127) ch = ' ';
    put(row, column + static_cast<int>(i), CanvasCell{ch, attribute});
  }
}

void Canvas::fill(const CellRect& rect, char ch, CellAttribute attribute) {
  for (int r = rect.row; r < rect.bottom(); ++r) {
    for (int c = rect.column; c < rect.right(); ++c) put(r, c, CanvasCell{ch, attribute});
  }
}

void Canvas::box(const CellRect& rect, CellAttribute attribute) {
  if (rect.rows < 2 || rect.columns < 2) return;
  int top = rect.row;
  int bottom = rect.bottom() - 1;
  int left = rect.column;
  int right = rect.right() - 1;
  for (int c = left + 1; c < right; ++c) {
    put(top, c, CanvasCell{'-', attribute});
    put(bottom, c, CanvasCell{'-', attribute});
  }
  for (int r = top + 1; r < bottom; ++r) {
    put(r, left, CanvasCell{'|', attribute});
    put(r, right, CanvasCell{'|', attribute});
  }
  put(top, left, CanvasCell{'+', attribute});
  put(top, right, CanvasCell{'+', attribute});
  put(bottom, left, CanvasCell{'+', attribute});
  put(bottom, right, CanvasCell{'+', attribute});
}

std::string Canvas::row_text(int row) const {
  std::string text;
  if (row < 0 || row >= rows_) return text;
  for (int c = 0; c < columns_; ++c) text += at(row, c).ch;
  return text;
}

}  // namespace platform::win::tty
