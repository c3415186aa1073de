/*
 * Keeps the life cycle and state of windows: it registers classes, creates, shows, moves, enables,
 * activates and destroys windows, and routes a message to the right procedure by window kind. The
 * functions work on one shared model holding the window records, the z order, the focus, the
 * active window, the timers and the message queue. A class must be registered before a window of
 * it can be created. Sending a message can run program code that destroys the window, so a record
 * pointer has to be looked up again with live() after a send before it is used.
 */
#include "platform/win/window.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <utility>

#include "platform/text/ascii_case.h"
#include "platform/win/detail/model.h"
#include "platform/win/dialog_template.h"
#include "platform/win/message_loop.h"

namespace platform::win {

using detail::live;
using detail::model;

namespace {

using platform::text::ascii_lower;

}  // namespace

namespace detail {

// Picks the procedure by window kind: a frame uses the one copied from its class, while dialogs
// and controls go to their shared procedures. A handle that is no longer live yields 0, so a late
// message does no harm to the caller.
LRESULT deliver(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  Window* w = live(hwnd);
  if (!w) return 0;
  switch (w->kind) {
    case WindowKind::frame: {
      if (!w->proc) return DefWindowProc(hwnd, message, wparam, lparam);
      // Calls through a local copy because the handler may destroy its own window, which releases
      // the record and the stored procedure with it.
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

// Walks the z order from the top down and activates the first visible, enabled window other than
// the excluded one. When none qualifies, the active window stays as the caller left it, which is
// why callers that hide or destroy a window clear it first.
void activate_next(HWND except) {
  auto& tops = model().top_levels;
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
    Window* t = live(*it);
    if (t && *it != except && t->visible && t->enabled) {
      SetActiveWindow(*it);
      // Must leave the loop here: SetActiveWindow reorders the same vector, so the iterator is no
      // longer valid.
      return;
    }
  }
}

}  // namespace detail

// Class names are matched without regard to case, so after "Main" a second registration as "MAIN"
// is refused and the first one stays. A class without a name or a procedure is refused too.
bool RegisterClass(const WindowClass& window_class) {
  if (window_class.name.empty() || !window_class.proc) return false;
  auto key = ascii_lower(window_class.name);
  auto& classes = model().classes;
  if (classes.count(key)) return false;
  classes.emplace(key, window_class);
  return true;
}

// Builds the record, makes it known to the model and the backend, and then sends WM_CREATE and
// WM_SIZE before the window is first shown. Returns 0 for an unknown class, a dead owner, or a
// window that did not survive its creation.
HWND CreateWindow(std::string_view class_name, std::string_view caption, unsigned style, int x,
                  int y, int width, int height, HWND owner, std::string_view menu_name,
                  LPARAM create_param) {
  auto& m = model();
  auto it = m.classes.find(ascii_lower(class_name));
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
  // Default size is 80 by 25 cells; other sizes are raised to at least 1, so a width of 0 becomes
  // 1.
  w->width = width == CW_USEDEFAULT ? 80 : std::max(1, width);
  w->height = height == CW_USEDEFAULT ? 25 : std::max(1, height);
  w->enabled = !(style & WS_DISABLED);
  w->icon = it->second.icon;
  w->proc = it->second.proc;
  w->system_menu.items = detail::standard_system_menu();
  // A menu name given by the caller wins over the one of the class. If no template has that name,
  // the window is created without a menu bar.
  std::string menu(menu_name.empty() ? std::string_view(it->second.menu) : menu_name);
  if (!menu.empty()) {
    if (const Menu* tmpl = find_menu_template(menu)) w->menu = *tmpl;
  }
  detail::size_grid(*w);
  HWND hwnd = detail::new_window(std::move(w));
  backend().window_created(hwnd);
  // A handler answering -1 to WM_CREATE vetoes the window, which is then destroyed like any other.
  if (SendMessage(hwnd, WM_CREATE, 0, create_param) == -1) {
    DestroyWindow(hwnd);
    return 0;
  }
  // The handler may have destroyed or resized the window during WM_CREATE, so the record is
  // fetched anew and WM_SIZE reports its present size.
  Window* created = live(hwnd);
  if (!created) return 0;
  SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, make_lparam(created->width, created->height));
  // WS_MINIMIZE is tested first, so a style with both bits starts as an icon.
  if (style & WS_MINIMIZE) {
    ShowWindow(hwnd, SW_SHOWMINIMIZED);
  } else if (style & WS_VISIBLE) {
    ShowWindow(hwnd, SW_SHOW);
  }
  return hwnd;
}

// Tears down in a fixed order: owned windows, child controls, WM_DESTROY to the window itself,
// then its traces in the model. If a handler has already finished the job on the way, the result
// is still true; false means the handle was dead at the start.
bool DestroyWindow(HWND hwnd) {
  auto& m = model();
  Window* w = live(hwnd);
  if (!w) return false;
  if (w->kind != WindowKind::control) {
    // Owned windows go first, newest first.
    std::vector<HWND> owned;
    // Owned handles are collected before the first is destroyed, because each destruction removes
    // an entry from top_levels.
    for (HWND top : m.top_levels) {
      Window* t = live(top);
      if (t && t->owner == hwnd) owned.push_back(top);
    }
    for (auto it = owned.rbegin(); it != owned.rend(); ++it) DestroyWindow(*it);
    w = live(hwnd);
    if (!w) return true;
  }
  // Works on a copy, since a control being destroyed erases itself from its dialog's children
  // list.
  std::vector<HWND> children = w->children;
  for (HWND child : children) DestroyWindow(child);
  // Sent while the record is still intact, so the handler can read the window's text, data and
  // size.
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
  // Timers and queued messages for this handle go with the window, so the loop does not later pick
  // up work for a dead handle.
  m.timers.erase(std::remove_if(m.timers.begin(), m.timers.end(),
                                [&](const detail::Timer& t) { return t.hwnd == hwnd; }),
                 m.timers.end());
  m.queue.erase(std::remove_if(m.queue.begin(), m.queue.end(),
                               [&](const MSG& msg) { return msg.hwnd == hwnd; }),
                m.queue.end());
  m.top_levels.erase(std::remove(m.top_levels.begin(), m.top_levels.end(), hwnd),
                     m.top_levels.end());
  if (m.focus == hwnd) m.focus = 0;
  bool was_active = m.active == hwnd;
  if (was_active) m.active = 0;
  // The record goes now; handlers that are still running hold copies of their procs.
  auto node = m.windows.extract(hwnd);
  // The extracted node keeps the record in memory until this function returns, although the model
  // no longer finds the handle.
  backend().window_destroyed(hwnd);
  if (was_active) detail::activate_next(0);
  return true;
}

bool IsWindow(HWND hwnd) { return live(hwnd) != nullptr; }

// Default handling for what a program's procedure does not treat itself. Messages without a case
// here are answered with 0 and have no effect.
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits of a system command are ignored: 0xF063 & 0xFFF0 gives 0xF060, which is
      // SC_CLOSE.
      switch (static_cast<int>(wparam & 0xFFF0)) {
        case SC_MINIMIZE:
          ShowWindow(hwnd, SW_MINIMIZE);
          return 0;
        case SC_RESTORE:
          ShowWindow(hwnd, SW_RESTORE);
          return 0;
        case SC_CLOSE:
          // Closing is posted as WM_CLOSE instead of destroying at once, so the program's own
          // procedure can still ask the user or refuse.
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

// Changes the flags first, then activates, then sends WM_SHOWWINDOW and WM_SIZE for what really
// changed. The result is the earlier visibility, not success, so false can mean either a hidden
// window or a dead handle.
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
      // Of the three minimizing commands, SW_SHOWMINIMIZED alone also activates the window.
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
    // The minimized flag is left alone here, so SW_SHOW on an icon keeps it an icon; SW_RESTORE or
    // SW_SHOWNORMAL opens it.
    default:  // SW_SHOW and the rest
      w->visible = true;
      break;
  }
  auto& m = model();
  if (w->kind != WindowKind::control) {
    if (activate && w->visible) {
      SetActiveWindow(hwnd);
    } else if (!w->visible && m.active == hwnd) {
      // Cleared before the search, so that nothing is active if no other window qualifies.
      m.active = 0;
      detail::activate_next(hwnd);
    }
    w = live(hwnd);
    if (!w) return was_visible;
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

// Returns whether the window was disabled before, so enabling a disabled window gives true.
// Setting the state it already has sends no message.
bool EnableWindow(HWND hwnd, bool enable) {
  Window* w = live(hwnd);
  if (!w) return false;
  bool was_disabled = !w->enabled;
  if (w->enabled == enable) return was_disabled;
  w->enabled = enable;
  SendMessage(hwnd, WM_ENABLE, enable ? 1 : 0, 0);
  if (!enable && model().active == hwnd) detail::activate_next(hwnd);
  // A window enabled again while nothing has the keyboard takes it.
  if (enable && model().active == 0) {
    Window* again = live(hwnd);
    if (again && again->kind != WindowKind::control && again->visible) SetActiveWindow(hwnd);
  }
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
    // The caret moves behind the new text: "abc" puts it at 3.
    w->caret = static_cast<int>(w->caption.size());
    detail::notify_control(*w);
  } else {
    detail::notify_changed(hwnd);
  }
  return true;
}

// Hands back the previous value; 0 can also mean that the handle is dead.
LPARAM SetWindowData(HWND hwnd, LPARAM data) {
  Window* w = live(hwnd);
  if (!w) return 0;
  return std::exchange(w->user_data, data);
}

LPARAM GetWindowData(HWND hwnd) {
  Window* w = live(hwnd);
  return w ? w->user_data : 0;
}

std::string GetWindowText(HWND hwnd) {
  Window* w = live(hwnd);
  return w ? w->caption : std::string();
}

// Sizes below 1 are raised to 1. A call that changes the position and keeps the size sends no
// WM_SIZE and asks for no repaint.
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

CellSize GetScreenSize() {
  const auto& m = model();
  return CellSize{m.screen_columns, m.screen_rows};
}

// Takes rows first, but the message packs columns in the low word: 25 rows by 80 columns travel as
// 0x00190050. An unchanged size posts nothing.
void set_screen_size(int rows, int columns) {
  auto& m = model();
  if (m.screen_rows == rows && m.screen_columns == columns) return;
  m.screen_rows = rows;
  m.screen_columns = columns;
  for (HWND h : m.top_levels) PostMessage(h, WM_DISPLAYCHANGE, 0, make_lparam(columns, rows));
}

CellSize GetClientSize(HWND hwnd) {
  Window* w = live(hwnd);
  if (!w) return {};
  return CellSize{w->width, w->height};
}

// Moves the keyboard focus and returns the previous holder; 0 clears it, and a dead handle changes
// nothing. The model is updated before the two messages go out, so GetFocus in a handler already
// gives the new holder.
HWND SetFocus(HWND hwnd) {
  auto& m = model();
  HWND previous = m.focus;
  Window* w = live(hwnd);
  if (hwnd != 0 && !w) return previous;
  if (previous == hwnd) return previous;
  m.focus = hwnd;
  if (w && w->kind == WindowKind::control) {
    // The dialog remembers its focused control, which lets SetActiveWindow give the keyboard back
    // to it later.
    if (Window* dialog = live(w->owner)) dialog->focus = hwnd;
  }
  if (live(previous)) SendMessage(previous, WM_KILLFOCUS, static_cast<WPARAM>(hwnd), 0);
  if (live(hwnd)) SendMessage(hwnd, WM_SETFOCUS, static_cast<WPARAM>(previous), 0);
  HWND shown = w && w->kind == WindowKind::control ? w->owner : hwnd;
  detail::notify_changed(shown);
  return previous;
}

HWND GetFocus() { return model().focus; }

// Raises a frame or dialog to the top; controls and dead handles are refused. A window that is
// already active is still raised, but gets no WM_ACTIVATE and no focus change.
HWND SetActiveWindow(HWND hwnd) {
  auto& m = model();
  HWND previous = m.active;
  Window* w = live(hwnd);
  if (!w || w->kind == WindowKind::control) return previous;
  m.active = hwnd;
  // The active window goes to the top of the z order.
  auto& tops = m.top_levels;
  tops.erase(std::remove(tops.begin(), tops.end(), hwnd), tops.end());
  tops.push_back(hwnd);
  if (previous != hwnd) {
    SendMessage(hwnd, WM_ACTIVATE, 1, static_cast<LPARAM>(previous));
    // The keyboard goes back to the control that had it in this window, or to the window.
    if (Window* again = live(hwnd)) {
      HWND focus = again->kind == WindowKind::dialog && live(again->focus) ? again->focus : hwnd;
      if (GetFocus() != focus) SetFocus(focus);
    }
    detail::notify_changed(hwnd);
  }
  return previous;
}

HWND GetActiveWindow() { return model().active; }

// Marks the window for painting without painting it. A control has its owner marked instead.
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
    // The flag is cleared even if the handler did not do so, otherwise the next call would paint
    // again.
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

// Bottom window first, the one activated last at the end.
std::vector<HWND> z_order() {
  std::vector<HWND> out;
  for (HWND h : model().top_levels) {
    if (live(h)) out.push_back(h);
  }
  return out;
}

std::vector<HWND> top_level_windows() {
  std::vector<HWND> out;
  auto& windows = model().windows;
  // Oldest first by handle, whatever the z order.
  for (auto& [hwnd, w] : windows) {
    if (!w->destroyed && w->kind != WindowKind::control) out.push_back(hwnd);
  }
  return out;
}

// Lets the environment choose how a program starts. The comparison is exact, so an unset variable
// or another spelling such as "Hidden" gives a normal start.
int startup_show_command() {
  const char* show = std::getenv("ORV_SHOW");
  if (!show) return SW_SHOWNORMAL;
  std::string_view v(show);
  if (v == "minimized" || v == "minimised") return SW_SHOWMINNOACTIVE;
  if (v == "hidden") return SW_HIDE;
  return SW_SHOWNORMAL;
}

// Puts the model back to its starting state. Windows are dropped without WM_DESTROY and without
// telling the backend, so program handlers do not run here.
void reset_window_system() {
  auto& m = model();
  // The dialog_initialised observer is carried over the reset, unlike the idle hook, which has to
  // be set again.
  auto observer = std::move(m.dialog_initialised);
  m.windows.clear();
  m.top_levels.clear();
  m.next_hwnd = 1;  // a test's handles start from 1 whatever ran before it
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
  m.screen_rows = 0;
  m.screen_columns = 0;
  m.dialog_initialised = std::move(observer);
}

}  // namespace platform::win
