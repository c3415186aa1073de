/*
 * Keeps the one Model that the window units share, with the lookups they make on it. Callers hold
 * HWNDs and turn them into records through live(), which answers null for a handle of 0, an
 * unknown handle or a window marked destroyed. That lets code look a window up again after a
 * handler has run and notice that it is gone. CellGrid::resize refits a window's cells to a new
 * size.
 */
#include "platform/win/detail/model.h"

#include <algorithm>

namespace platform::win {

namespace detail {

Model& model() {
  static Model instance;
  return instance;
}

Window* live(HWND hwnd) {
  if (hwnd == 0) return nullptr;
  auto& windows = model().windows;
  auto it = windows.find(hwnd);
  // A destroyed window may still have its record in the map; the flag makes it count as gone.
  if (it == windows.end() || it->second->destroyed) return nullptr;
  return it->second.get();
}

HWND new_window(std::unique_ptr<Window> w) {
  auto& m = model();
  HWND hwnd = m.next_hwnd++;
  w->hwnd = hwnd;
  // Read before the move below, which leaves w empty.
  bool top = w->kind != WindowKind::control;
  m.windows.emplace(hwnd, std::move(w));
  if (top) m.top_levels.push_back(hwnd);
  return hwnd;
}

std::vector<MenuItem> standard_system_menu() {
  std::vector<MenuItem> items;
  auto add = [&](int id, const char* text) {
    MenuItem item;
    item.id = id;
    item.text = text;
    items.push_back(item);
  };
  add(SC_RESTORE, "&Restore");
  add(SC_MOVE, "&Move");
  add(SC_SIZE, "&Size");
  add(SC_MINIMIZE, "Mi&nimize");
  add(SC_MAXIMIZE, "Ma&ximize");
  MenuItem separator;
  separator.separator = true;
  items.push_back(separator);
  add(SC_CLOSE, "&Close");
  return items;
}

Window* dialog_control(HWND dialog, int id) {
  Window* d = live(dialog);
  if (!d) return nullptr;
  for (HWND h : d->children) {
    Window* c = live(h);
    if (c && c->id == id) return c;
  }
  return nullptr;
}

HWND dialog_of(HWND hwnd) {
  Window* w = live(hwnd);
  if (!w) return 0;
  if (w->kind == WindowKind::dialog) return hwnd;
  if (w->kind == WindowKind::control) return w->owner;
  return 0;
}

bool accepts_input(HWND hwnd) {
  Window* w = live(hwnd);
  if (!w || !w->visible || !w->enabled) return false;
  if (w->kind == WindowKind::control) {
    Window* dialog = live(w->owner);
    // A minimized dialog shuts out its controls, yet passes the check itself.
    return dialog && dialog->visible && dialog->enabled && !dialog->minimized;
  }
  return true;
}

void notify_changed(HWND hwnd) {
  if (live(hwnd)) backend().window_changed(hwnd);
}

void notify_control(Window& control) { backend().control_changed(control.owner, control.hwnd); }

void size_grid(Window& w) {
  if (w.kind == WindowKind::control) return;
  w.grid.resize(std::max(0, w.height), std::max(0, w.width));
}

}  // namespace detail

void CellGrid::resize(int new_rows, int new_columns) {
  if (new_rows == rows && new_columns == columns) return;
  std::vector<Cell> fresh(static_cast<std::size_t>(new_rows) * new_columns);
  for (int r = 0; r < std::min(rows, new_rows); ++r) {
    for (int c = 0; c < std::min(columns, new_columns); ++c) {
      // The index changes with the width: going from 80 to 100 columns, row 2, column 5 moves from
      // 165 to 205.
      fresh[r * new_columns + c] = cells[r * columns + c];
    }
  }
  cells = std::move(fresh);
  rows = new_rows;
  columns = new_columns;
  if (cursor_row >= rows || cursor_column >= columns) cursor_row = cursor_column = -1;
}
}  // namespace platform::win
