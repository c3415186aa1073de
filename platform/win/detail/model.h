#pragma once
// The window system's state, shared by the units of platform/win. Not for programs.

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/backend.h"
#include "platform/win/window_record.h"

namespace platform::win {
struct DialogTemplate;
}

namespace platform::win::detail {

struct Timer {
  HWND hwnd = 0;
  UINT id = 0;
  std::chrono::milliseconds period{0};
  Clock::time_point due;
};

struct Model {
  std::map<HWND, std::unique_ptr<Window>> windows;
  std::vector<HWND> top_levels;  // creation order
  HWND next_hwnd = 1;
  std::deque<MSG> queue;
  std::vector<Timer> timers;
  std::map<std::string, WindowClass> classes;  // by lower-case name

  std::function<bool()> idle_hook;  // message_loop.h's IdleHook
  std::chrono::milliseconds idle_interval{50};
  bool idle_due = true;  // a message was delivered since the hook last ran
  std::optional<Clock::time_point> idle_again_at;
  bool in_idle = false;

  bool quitting = false;
  int quit_code = 0;

  HWND focus = 0;
  HWND active = 0;
  int screen_rows = 0;  // the desktop the backend shows; 0 when it has none
  int screen_columns = 0;

  // Told of every dialog once its WM_INITDIALOG has been handled (the test driver listens).
  std::function<void(HWND)> dialog_initialised;
};

Model& model();
// The record of a live window, or null.
Window* live(HWND hwnd);
// Copies of the proc are called, so a handler may destroy its own window. (window.cpp)
LRESULT deliver(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
HWND new_window(std::unique_ptr<Window> w);
std::vector<MenuItem> standard_system_menu();
HWND top_level_of(HWND owner);
// Creates a dialog from a template without registering it (message and file boxes).
HWND create_dialog_from(const DialogTemplate& tmpl, HWND owner, DialogProc proc, LPARAM param,
                        bool modal);
int run_modal(HWND dialog);
// DialogBox with a template object (message and file boxes).
int dialog_box_from(const DialogTemplate& tmpl, HWND owner, DialogProc proc, LPARAM init_param);
// Dialog keys (Tab, Enter, Esc, Alt+letter, and the focused control's keys).
bool handle_dialog_key(HWND dialog, const MSG& msg);
// The built-in procedures of dialogs (the program's dialog procedure, then the defaults) and of
// controls (an edit's typing).
LRESULT dialog_window_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT control_proc(HWND control, UINT message, WPARAM wparam, LPARAM lparam);
// The control `id` of a live dialog, or null.
Window* dialog_control(HWND dialog, int id);
// The dialog of a control, or the dialog itself; 0 for others.
HWND dialog_of(HWND hwnd);
// True when the window and every window above it is visible and enabled.
bool accepts_input(HWND hwnd);
// The active window went away (hidden, destroyed or disabled): the topmost visible, enabled
// window other than `except` takes the keyboard, so typed keys still reach a window that can
// use them (the terminal window shown beside a disabled main window). (window.cpp)
void activate_next(HWND except);
void notify_changed(HWND hwnd);
void notify_control(Window& control);
void size_grid(Window& w);
void scroll_into_view(Window& list);
HWND first_focusable(const Window& dialog);
bool takes_focus(const Window& control);
// Posts WM_COMMAND from a control to its dialog.
void notify_parent(const Window& control, int notification);
// A click on a button, check box or radio button; the keyboard's leaves the focus alone.
bool press_control(HWND dialog, int id, bool take_focus);
bool menu_has_item(const Menu& menu, int id);
void insert_sorted_or_append(Window& list, std::string_view line, int& index_r);

}  // namespace platform::win::detail
