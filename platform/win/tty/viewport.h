#pragma once
// Which part of the desktop the terminal shows. When the terminal is smaller than a window
// (80 by 24 is common, and a 25-row grid plus its caption needs 26), the view scrolls so that
// the focus stays visible and otherwise moves as little as it can.

namespace platform::win::tty {

struct CellRect {
  int row = 0;
  int column = 0;
  int rows = 0;
  int columns = 0;

  int bottom() const { return row + rows; }  // one past the last row
  int right() const { return column + columns; }
  bool contains(int r, int c) const {
    return r >= row && r < bottom() && c >= column && c < right();
  }
  bool operator==(const CellRect&) const = default;
};

struct ViewOffset {
  int row = 0;
  int column = 0;
  bool operator==(const ViewOffset&) const = default;
};

// What the view should keep in sight: the active window, its focus (a control, or the
// terminal window's cursor row), and whether the window's end is preferred over its start
// when not all of it fits (the terminal window keeps its prompt rows rather than its title).
struct ViewTarget {
  CellRect window;
  CellRect focus;
  bool prefer_end = false;
};

// Offset along one axis: the view of `view` cells over content [0, content) at `offset` moves
// so that [window_start, window_end) is in sight when it fits, else so that
// [focus_start, focus_end) is, staying inside the window as far as possible.
int follow_axis(int offset, int view, int content, int window_start, int window_end,
                int focus_start, int focus_end, bool prefer_end);

// Both axes. The desktop is `content_rows` by `content_columns` cells.
ViewOffset follow(ViewOffset current, int view_rows, int view_columns, int content_rows,
                  int content_columns, const ViewTarget& target);

}  // namespace platform::win::tty
