/*
 * Draws text, fills and the cursor into a window's stored cell grid, between BeginPaint, which
 * sizes the grid, and EndPaint, which notifies the backend. A painter holds only the window handle
 * and looks the window up on each call, so one that outlives its window reads as empty and draws
 * nothing.
 */
#include "platform/win/cell_painter.h"

#include "platform/win/detail/cell_text.h"
#include "platform/win/detail/model.h"

namespace platform::win {

using detail::live;

CellPainter::CellPainter(HWND hwnd) : hwnd_(hwnd) {}

int CellPainter::rows() const {
  Window* w = live(hwnd_);
  return w ? w->grid.rows : 0;
}

int CellPainter::columns() const {
  Window* w = live(hwnd_);
  return w ? w->grid.columns : 0;
}

bool CellPainter::minimized() const {
  Window* w = live(hwnd_);
  return w && w->minimized;
}

void CellPainter::put(int row, int column, std::string_view text, CellAttribute attribute) {
  Window* w = live(hwnd_);
  if (!w || row < 0 || row >= w->grid.rows) return;
  Cell* cells = &w->grid.at(row, 0);
  int c = column;
  for (const detail::Glyph& glyph : detail::glyphs_of(text)) {
    if (c >= w->grid.columns) break;
    if (c >= 0) {
      // A false return means a wide glyph met the right edge; place_glyph has already left a blank
      // there.
      if (!detail::place_glyph(cells, w->grid.columns, c, glyph, attribute)) break;
    } else if (c + glyph.width > 0) {
      // A wide character cut by the left edge leaves a blank.
      detail::place_glyph(cells, w->grid.columns, 0, detail::Glyph{" ", 1}, attribute);
    }
    c += glyph.width;
  }
}

void CellPainter::fill(int row, int column, int rows, int columns, char ch,
                       CellAttribute attribute) {
  Window* w = live(hwnd_);
  if (!w) return;
  // A NUL would read as "not painted"; it shows as a blank.
  detail::Glyph glyph{std::string(1, ch == 0 ? ' ' : ch), 1};
  // Clipping both ends lets a rectangle start off the grid: row -1 with 3 rows fills rows 0 and 1.
  for (int r = std::max(0, row); r < std::min(w->grid.rows, row + rows); ++r) {
    for (int c = std::max(0, column); c < std::min(w->grid.columns, column + columns); ++c) {
      // Going through place_glyph also blanks the outer half of a wide character that the
      // rectangle's edge cuts.
      detail::place_glyph(&w->grid.at(r, 0), w->grid.columns, c, glyph, attribute);
    }
  }
}

void CellPainter::clear(CellAttribute attribute) {
  Window* w = live(hwnd_);
  if (!w) return;
  for (Cell& cell : w->grid.cells) cell = Cell{" ", false, attribute};
}

void CellPainter::erase() {
  Window* w = live(hwnd_);
  if (!w) return;
  for (Cell& cell : w->grid.cells) cell = Cell{};
}

void CellPainter::set_cursor(int row, int column) {
  Window* w = live(hwnd_);
  if (!w) return;
  // One coordinate out of range hides the cursor altogether, so the stored pair is never half
  // valid.
  bool inside = row >= 0 && column >= 0 && row < w->grid.rows && column < w->grid.columns;
  w->grid.cursor_row = inside ? row : -1;
  w->grid.cursor_column = inside ? column : -1;
}

void CellPainter::draw_icon(std::string_view icon_name) {
  Window* w = live(hwnd_);
  if (!w) return;
  w->drawn_icon = std::string(icon_name);
}

CellPainter BeginPaint(HWND hwnd) {
  Window* w = live(hwnd);
  if (!w) return CellPainter();
  // A control is painted in its owner's grid, so the painter carries the owner's handle from here
  // on.
  if (w->kind == WindowKind::control) {
    hwnd = w->owner;
    w = live(hwnd);
    if (!w) return CellPainter();
  }
  w->needs_paint = false;
  detail::size_grid(*w);
  return CellPainter(hwnd);
}

void EndPaint(HWND hwnd, const CellPainter& painter) {
  // The painter's handle comes first because BeginPaint may have swapped a control for its owner.
  HWND target = painter.hwnd() ? painter.hwnd() : hwnd;
  if (live(target)) backend().window_painted(target);
}

}  // namespace platform::win
