#include "platform/win/tty/viewport.h"

#include <algorithm>

namespace platform::win::tty {

namespace {

// Smallest move of offset that brings [start, end) into [offset, offset + view).
int bring_into_view(int offset, int view, int start, int end) {
  if (end - start > view) end = start + view;  // too long: its start wins
  if (start < offset) return start;
  if (end > offset + view) return end - view;
  return offset;
}

}  // namespace

int follow_axis(int offset, int view, int content, int window_start, int window_end,
                int focus_start, int focus_end, bool prefer_end) {
  if (view <= 0) return 0;
  int result;
  if (window_end - window_start <= view) {
    result = bring_into_view(offset, view, window_start, window_end);
  } else {
    // Start from the preferred end of the window, or from where the view is when it already
    // lies inside the window, then make the focus visible.
    int lowest = window_start;
    int highest = window_end - view;
    int base = prefer_end ? highest : std::clamp(offset, lowest, highest);
    if (focus_end <= focus_start) {
      result = base;
    } else {
      result = bring_into_view(base, view, focus_start, focus_end);
    }
  }
  int limit = std::max(0, content - view);
  return std::clamp(result, 0, limit);
}

ViewOffset follow(ViewOffset current, int view_rows, int view_columns, int content_rows,
                  int content_columns, const ViewTarget& target) {
  const CellRect& w = target.window;
  const CellRect& f = target.focus;
  ViewOffset next;
  next.row = follow_axis(current.row, view_rows, content_rows, w.row, w.bottom(), f.row, f.bottom(),
                         target.prefer_end);
  // Sideways the start of a line matters more than its end.
  next.column = follow_axis(current.column, view_columns, content_columns, w.column, w.right(),
                            f.column, f.right(), false);
  return next;
}

}  // namespace platform::win::tty
