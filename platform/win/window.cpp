#include "platform/win/window.h"

#include <algorithm>
#include <cctype>

#include "platform/win/detail/model.h"
#include "platform/win/dialog_template.h"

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
  if (it == windows.end() || it->second->destroyed) return nullptr;
  return it->second.get();
}

LRESULT dialog_window_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

LRESULT deliver(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  Window* w = live(hwnd);
  if (!w) return 0;
  switch (w->kind) {
    case WindowKind::frame: {
      if (!w->proc) return DefWindowProc(hwnd, message, wparam, lparam);
      WindowProc proc = w->proc;
      return proc(hwnd, message, wparam, lparam);
    }
    case WindowKind::dialog:
      return dialog_window_proc(hwnd, message, wparam, lparam);
    case WindowKind::control:
      return control_proc(hwnd, message, wparam, lparam);
  }
  return 0;
}

HWND new_window(std::unique_ptr<Window> w) {
  auto& m = model();
  HWND hwnd = m.next_hwnd++;
  w->hwnd = hwnd;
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

using detail::live;
using detail::model;

void CellGrid::resize(int new_rows, int new_columns) {
  if (new_rows == rows && new_columns == columns) return;
  std::vector<Cell> fresh(static_cast<std::size_t>(new_rows) * new_columns);
  for (int r = 0; r < std::min(rows, new_rows); ++r) {
    for (int c = 0; c < std::min(columns, new_columns); ++c) {
      fresh[r * new_columns + c] = cells[r * columns + c];
    }
  }
  cells = std::move(fresh);
  rows = new_rows;
  columns = new_columns;
  if (cursor_row >= rows || cursor_column >= columns) cursor_row = cursor_column = -1;
}

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

Menu* menu_of(HMENU menu) {
  Window* w = live(menu / 2);
  if (!w) return nullptr;
  return (menu % 2) ? &w->system_menu : &w->menu;
}

bool find_item(const std::vector<MenuItem>& items, int id) {
  for (const auto& item : items) {
    if (!item.separator && item.id == id && !item.grayed && item.items.empty()) return true;
    if (find_item(item.items, id)) return true;
  }
  return false;
}

}  // namespace

bool detail::menu_has_item(const Menu& menu, int id) { return find_item(menu.items, id); }

bool RegisterClass(const WindowClass& window_class) {
  if (window_class.name.empty() || !window_class.proc) return false;
  auto key = lower(window_class.name);
  auto& classes = model().classes;
  if (classes.count(key)) return false;
  classes.emplace(key, window_class);
  return true;
}

HWND CreateWindow(std::string_view class_name, std::string_view caption, unsigned style, int x,
                  int y, int width, int height, HWND owner, std::string_view menu_name,
                  LPARAM create_param) {
  auto& m = model();
  auto it = m.classes.find(lower(class_name));
  if (it == m.classes.end()) return 0;
  if (owner != 0 && !live(owner)) return 0;
  auto w = std::make_unique<Window>();
  w->kind = WindowKind::frame;
  w->class_name = it->second.name;
  w->caption = std::string(caption);
  w->window_style = style;
  w->owner = owner;
  w->x = x == CW_USEDEFAULT ? 0 : x;
  w->y = y == CW_USEDEFAULT ? 0 : y;
  w->width = width == CW_USEDEFAULT ? 80 : std::max(1, width);
  w->height = height == CW_USEDEFAULT ? 25 : std::max(1, height);
  w->enabled = !(style & WS_DISABLED);
  w->icon = it->second.icon;
  w->proc = it->second.proc;
  w->system_menu.items = detail::standard_system_menu();
  std::string menu(menu_name.empty() ? std::string_view(it->second.menu) : menu_name);
  if (!menu.empty()) {
    if (const Menu* tmpl = find_menu_template(menu)) w->menu = *tmpl;
  }
  detail::size_grid(*w);
  HWND hwnd = detail::new_window(std::move(w));
  backend().window_created(hwnd);
  if (SendMessage(hwnd, WM_CREATE, 0, create_param) == -1) {
    DestroyWindow(hwnd);
    return 0;
  }
  Window* created = live(hwnd);
  if (!created) return 0;
  SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, make_lparam(created->width, created->height));
  if (style & WS_MINIMIZE) {
    ShowWindow(hwnd, SW_SHOWMINIMIZED);
  } else if (style & WS_VISIBLE) {
    ShowWindow(hwnd, SW_SHOW);
  }
  return hwnd;
}

bool DestroyWindow(HWND hwnd) {
  auto& m = model();
  Window* w = live(hwnd);
  if (!w) return false;
  if (w->kind != WindowKind::control) {
    // Owned windows go first, newest first.
    std::vector<HWND> owned;
    for (HWND top : m.top_levels) {
      Window* t = live(top);
      if (t && t->owner == hwnd) owned.push_back(top);
    }
    for (auto it = owned.rbegin(); it != owned.rend(); ++it) DestroyWindow(*it);
    w = live(hwnd);
    if (!w) return true;
  }
  std::vector<HWND> children = w->children;
  for (HWND child : children) DestroyWindow(child);
  SendMessage(hwnd, WM_DESTROY, 0, 0);
  w = live(hwnd);
  if (!w) return true;
  w->destroyed = true;
  w->visible = false;
  if (w->kind == WindowKind::control) {
    if (Window* dialog = live(w->owner)) {
      auto& kids = dialog->children;
      kids.erase(std::remove(kids.begin(), kids.end(), hwnd), kids.end());
      if (dialog->focus == hwnd) dialog->focus = 0;
    }
  }
  m.timers.erase(std::remove_if(m.timers.begin(), m.timers.end(),
                                [&](const detail::Timer& t) { return t.hwnd == hwnd; }),
                 m.timers.end());
  m.queue.erase(std::remove_if(m.queue.begin(), m.queue.end(),
                               [&](const MSG& msg) { return msg.hwnd == hwnd; }),
                m.queue.end());
  m.top_levels.erase(std::remove(m.top_levels.begin(), m.top_levels.end(), hwnd),
                     m.top_levels.end());
  if (m.focus == hwnd) m.focus = 0;
  if (m.active == hwnd) {
    m.active = 0;
    for (auto it = m.top_levels.rbegin(); it != m.top_levels.rend(); ++it) {
      Window* t = live(*it);
      if (t && t->visible) {
        m.active = *it;
        break;
      }
    }
  }
  // The record goes now; handlers that are still running hold copies of their procs.
  auto node = m.windows.extract(hwnd);
  backend().window_destroyed(hwnd);
  return true;
}

bool IsWindow(HWND hwnd) { return live(hwnd) != nullptr; }

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SYSCOMMAND:
      switch (static_cast<int>(wparam & 0xFFF0)) {
        case SC_MINIMIZE:
          ShowWindow(hwnd, SW_MINIMIZE);
          return 0;
        case SC_RESTORE:
          ShowWindow(hwnd, SW_RESTORE);
          return 0;
        case SC_CLOSE:
          PostMessage(hwnd, WM_CLOSE);
          return 0;
        default:
          return 0;
      }
    case WM_PAINT:
      if (Window* w = live(hwnd)) w->needs_paint = false;
      return 0;
    default:
      return 0;
  }
}

bool ShowWindow(HWND hwnd, int command) {
  Window* w = live(hwnd);
  if (!w) return false;
  bool was_visible = w->visible;
  bool was_minimized = w->minimized;
  bool activate = true;
  switch (command) {
    case SW_HIDE:
      w->visible = false;
      activate = false;
      break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
      w->visible = true;
      w->minimized = true;
      activate = command == SW_SHOWMINIMIZED;
      break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
      w->visible = true;
      w->minimized = false;
      break;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
      w->visible = true;
      activate = false;
      break;
    default:  // SW_SHOW and the rest
      w->visible = true;
      break;
  }
  auto& m = model();
  if (w->kind != WindowKind::control) {
    if (activate && w->visible) {
      m.active = hwnd;
    } else if (!w->visible && m.active == hwnd) {
      m.active = 0;
    }
  }
  if (w->visible != was_visible) SendMessage(hwnd, WM_SHOWWINDOW, w->visible ? 1 : 0, 0);
  w = live(hwnd);
  if (!w) return was_visible;
  if (w->minimized != was_minimized) {
    SendMessage(hwnd, WM_SIZE, w->minimized ? SIZE_MINIMIZED : SIZE_RESTORED,
                make_lparam(w->width, w->height));
    w = live(hwnd);
    if (!w) return was_visible;
  }
  if (w->visible && (!was_visible || w->minimized != was_minimized)) w->needs_paint = true;
  if (w->kind == WindowKind::control) {
    detail::notify_control(*w);
  } else {
    detail::notify_changed(hwnd);
  }
  return was_visible;
}

bool IsWindowVisible(HWND hwnd) {
  Window* w = live(hwnd);
  return w && w->visible;
}

bool IsIconic(HWND hwnd) {
  Window* w = live(hwnd);
  return w && w->minimized;
}

bool EnableWindow(HWND hwnd, bool enable) {
  Window* w = live(hwnd);
  if (!w) return false;
  bool was_disabled = !w->enabled;
  if (w->enabled == enable) return was_disabled;
  w->enabled = enable;
  SendMessage(hwnd, WM_ENABLE, enable ? 1 : 0, 0);
  if (Window* after = live(hwnd)) {
    if (after->kind == WindowKind::control) {
      detail::notify_control(*after);
    } else {
      detail::notify_changed(hwnd);
    }
  }
  return was_disabled;
}

bool IsWindowEnabled(HWND hwnd) {
  Window* w = live(hwnd);
  return w && w->enabled;
}

bool SetWindowText(HWND hwnd, std::string_view text) {
  Window* w = live(hwnd);
  if (!w) return false;
  w->caption = std::string(text);
  if (w->kind == WindowKind::control) {
    w->caret = static_cast<int>(w->caption.size());
    detail::notify_control(*w);
  } else {
    detail::notify_changed(hwnd);
  }
  return true;
}

std::string GetWindowText(HWND hwnd) {
  Window* w = live(hwnd);
  return w ? w->caption : std::string();
}

bool MoveWindow(HWND hwnd, int x, int y, int width, int height) {
  Window* w = live(hwnd);
  if (!w) return false;
  bool resized = w->width != width || w->height != height;
  w->x = x;
  w->y = y;
  w->width = std::max(1, width);
  w->height = std::max(1, height);
  detail::size_grid(*w);
  if (resized) {
    w->needs_paint = true;
    SendMessage(hwnd, WM_SIZE, w->minimized ? SIZE_MINIMIZED : SIZE_RESTORED,
                make_lparam(w->width, w->height));
  }
  detail::notify_changed(hwnd);
  return true;
}

CellSize GetClientSize(HWND hwnd) {
  Window* w = live(hwnd);
  if (!w) return {};
  return CellSize{w->width, w->height};
}

HWND SetFocus(HWND hwnd) {
  auto& m = model();
  HWND previous = m.focus;
  Window* w = live(hwnd);
  if (hwnd != 0 && !w) return previous;
  if (previous == hwnd) return previous;
  m.focus = hwnd;
  if (w && w->kind == WindowKind::control) {
    if (Window* dialog = live(w->owner)) dialog->focus = hwnd;
  }
  if (live(previous)) SendMessage(previous, WM_KILLFOCUS, static_cast<WPARAM>(hwnd), 0);
  if (live(hwnd)) SendMessage(hwnd, WM_SETFOCUS, static_cast<WPARAM>(previous), 0);
  HWND shown = w && w->kind == WindowKind::control ? w->owner : hwnd;
  detail::notify_changed(shown);
  return previous;
}

HWND GetFocus() { return model().focus; }

HWND SetActiveWindow(HWND hwnd) {
  auto& m = model();
  HWND previous = m.active;
  Window* w = live(hwnd);
  if (!w || w->kind == WindowKind::control) return previous;
  m.active = hwnd;
  // Most recent first: move it to the end of the z order.
  auto& tops = m.top_levels;
  tops.erase(std::remove(tops.begin(), tops.end(), hwnd), tops.end());
  tops.push_back(hwnd);
  if (previous != hwnd) {
    SendMessage(hwnd, WM_ACTIVATE, 1, static_cast<LPARAM>(previous));
    detail::notify_changed(hwnd);
  }
  return previous;
}

HWND GetActiveWindow() { return model().active; }

bool InvalidateRect(HWND hwnd) {
  Window* w = live(hwnd);
  if (!w) return false;
  if (w->kind == WindowKind::control) {
    w = live(w->owner);
    if (!w) return false;
  }
  w->needs_paint = true;
  return true;
}

bool UpdateWindow(HWND hwnd) {
  Window* w = live(hwnd);
  if (!w) return false;
  if (w->needs_paint && w->visible) {
    SendMessage(hwnd, WM_PAINT, 0, 0);
    if (Window* after = live(hwnd)) after->needs_paint = false;
  }
  return true;
}

bool SetWindowIcon(HWND hwnd, std::string_view icon_name) {
  Window* w = live(hwnd);
  if (!w) return false;
  w->icon = std::string(icon_name);
  if (w->minimized) w->needs_paint = true;
  detail::notify_changed(hwnd);
  return true;
}

HMENU GetMenu(HWND hwnd) {
  Window* w = live(hwnd);
  if (!w || w->menu.items.empty()) return 0;
  return hwnd * 2;
}

bool SetMenu(HWND hwnd, std::string_view menu_name) {
  Window* w = live(hwnd);
  if (!w) return false;
  if (menu_name.empty()) {
    w->menu = Menu{};
  } else {
    const Menu* tmpl = find_menu_template(menu_name);
    if (!tmpl) return false;
    w->menu = *tmpl;
  }
  detail::notify_changed(hwnd);
  return true;
}

HMENU GetSystemMenu(HWND hwnd, bool revert) {
  Window* w = live(hwnd);
  if (!w || w->kind == WindowKind::control) return 0;
  if (revert) {
    w->system_menu.items = detail::standard_system_menu();
    detail::notify_changed(hwnd);
  }
  return hwnd * 2 + 1;
}

bool InsertMenu(HMENU menu, UINT position, unsigned flags, int id, std::string_view text) {
  Menu* target = menu_of(menu);
  if (!target) return false;
  MenuItem item;
  if (flags & MF_SEPARATOR) {
    item.separator = true;
  } else {
    item.id = id;
    item.text = std::string(text);
    item.grayed = flags & MF_GRAYED;
    item.checked = flags & MF_CHECKED;
  }
  auto& items = target->items;
  std::size_t at = items.size();
  if (flags & MF_BYPOSITION) {
    at = std::min<std::size_t>(position, items.size());
  } else {
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (!items[i].separator && items[i].id == static_cast<int>(position)) {
        at = i;
        break;
      }
    }
  }
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), item);
  detail::notify_changed(menu / 2);
  return true;
}

bool AppendMenu(HMENU menu, unsigned flags, int id, std::string_view text) {
  Menu* target = menu_of(menu);
  if (!target) return false;
  return InsertMenu(menu, static_cast<UINT>(target->items.size()), flags | MF_BYPOSITION, id, text);
}

bool DeleteMenu(HMENU menu, UINT position, unsigned flags) {
  Menu* target = menu_of(menu);
  if (!target) return false;
  auto& items = target->items;
  if (flags & MF_BYPOSITION) {
    if (position >= items.size()) return false;
    items.erase(items.begin() + position);
  } else {
    auto it = std::find_if(items.begin(), items.end(), [&](const MenuItem& item) {
      return !item.separator && item.id == static_cast<int>(position);
    });
    if (it == items.end()) return false;
    items.erase(it);
  }
  detail::notify_changed(menu / 2);
  return true;
}

std::vector<MenuItem> menu_items(HMENU menu) {
  Menu* target = menu_of(menu);
  return target ? target->items : std::vector<MenuItem>{};
}

const Window* find_window(HWND hwnd) { return live(hwnd); }

std::vector<HWND> top_level_windows() {
  std::vector<HWND> out;
  auto& windows = model().windows;
  // Oldest first by handle, whatever the z order.
  for (auto& [hwnd, w] : windows) {
    if (!w->destroyed && w->kind != WindowKind::control) out.push_back(hwnd);
  }
  return out;
}

void reset_window_system() {
  auto& m = model();
  auto backend = std::move(m.backend);
  auto observer = std::move(m.dialog_initialised);
  m.windows.clear();
  m.top_levels.clear();
  m.queue.clear();
  m.timers.clear();
  m.classes.clear();
  m.idle_hook = nullptr;
  m.idle_due = true;
  m.idle_again_at.reset();
  m.in_idle = false;
  m.quitting = false;
  m.quit_code = 0;
  m.focus = 0;
  m.active = 0;
  m.backend = std::move(backend);
  m.dialog_initialised = std::move(observer);
}

}  // namespace platform::win
