#pragma once
// A picture in character cells, drawn by the desktop painter and copied to the terminal by the
// curses screen. Drawing outside the canvas, or outside the clip rectangle, is dropped.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/tty/viewport.h"
#include "platform/win/window_record.h"

namespace platform::win::tty {

// The cell attribute of the window system (colours, reverse, bold) and one bit of our own.
constexpr CellAttribute underline_attribute = 0x100;

struct CanvasCell {
  std::string text = " ";  // one character in UTF-8 with its combining marks
  bool tail = false;       // the right half of the wide character in the cell before
  CellAttribute attribute = default_cell_attribute;
  bool operator==(const CanvasCell&) const = default;
};

class Canvas {
 public:
  Canvas() = default;
  Canvas(int rows, int columns);

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  const CanvasCell& at(int row, int column) const { return cells_[row * columns_ + column]; }

  // Drawing is limited to this rectangle (the whole canvas by default).
  void set_clip(const CellRect& clip);
  void clear_clip();

  // One ASCII character.
  void put(int row, int column, char ch, CellAttribute attribute);
  // UTF-8 text, one character a cell (two for a wide one); stops at the clip or the canvas
  // edge. Returns the columns written.
  int put_text(int row, int column, std::string_view text, CellAttribute attribute);
  // Adds the underline to the character at the cell (a mnemonic letter).
  void underline(int row, int column);
  void fill(const CellRect& rect, char ch, CellAttribute attribute);
  // A frame around the rectangle's edge, drawn with - | + so that every terminal (and every
  // screen capture) shows it the same.
  void box(const CellRect& rect, CellAttribute attribute);

  // Row text as UTF-8, for tests.
  std::string row_text(int row) const;

 private:
  bool inside(int row, int column) const;

  int rows_ = 0;
  int columns_ = 0;
  std::vector<CanvasCell> cells_;
  CellRect clip_;
};

}  // namespace platform::win::tty
