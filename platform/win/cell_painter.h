#pragma once
// Custom painting in character cells. A window's procedure answers WM_PAINT with
//
//   CellPainter painter = BeginPaint(hwnd);
//   painter.put(0, 0, "text", cell_attribute(7, 1));
//   EndPaint(hwnd, painter);
//
// The painter draws into the window's cell grid (its client size); drawing outside it is
// clipped. Cells never drawn stay transparent in a dialog, so its controls show through.

#include <string_view>

#include "platform/win/win_types.h"
#include "platform/win/window_record.h"

namespace platform::win {

class CellPainter {
 public:
  CellPainter() = default;
  explicit CellPainter(HWND hwnd);

  int rows() const;
  int columns() const;
  bool minimized() const;
  // Writes UTF-8 text from (row, column) on, one character a cell (two for a wide one),
  // clipped at the row's end.
  void put(int row, int column, std::string_view text, CellAttribute attribute);
  // Fills a rectangle with one character.
  void fill(int row, int column, int rows, int columns, char ch, CellAttribute attribute);
  // Every cell blank with the attribute.
  void clear(CellAttribute attribute = default_cell_attribute);
  // Makes every cell transparent again (a dialog's controls show).
  void erase();
  void set_cursor(int row, int column);  // -1, -1 hides it
  // While minimized: the window shows this icon (a template name).
  void draw_icon(std::string_view icon_name);

  HWND hwnd() const { return hwnd_; }

 private:
  HWND hwnd_ = 0;
};

// Starts painting: the window is valid again afterwards. A dead window gives a painter that
// draws nothing.
CellPainter BeginPaint(HWND hwnd);
// Tells the backend that the grid changed.
void EndPaint(HWND hwnd, const CellPainter& painter);

}  // namespace platform::win
