#pragma once
// Frame windows: classes, creation, caption, show/hide/minimize/restore, enable, icons,
// focus and invalidation (menus: menu.h). These functions work on dialogs and controls
// too wherever that makes sense (ShowWindow, EnableWindow, SetWindowText, DestroyWindow).
//
// Coordinates and sizes are in character cells; a frame window's width and height are its
// client area (the backend adds caption and border).

#include <string>
#include <string_view>
#include <vector>

#include "platform/win/menu.h"
#include "platform/win/win_types.h"
#include "platform/win/window_record.h"

namespace platform::win {

// False when the name is empty, the procedure missing, or the class already registered.
bool RegisterClass(const WindowClass& window_class);

// Creates a frame window of a registered class; sends WM_CREATE (lparam = create_param; a
// procedure returning -1 refuses and the window is destroyed) and WM_SIZE; WS_VISIBLE shows it.
// width/height CW_USEDEFAULT give 80 by 25. menu_name names a menu template ("" none).
// Returns 0 when the class is unknown or creation was refused.
HWND CreateWindow(std::string_view class_name, std::string_view caption, unsigned style, int x,
                  int y, int width, int height, HWND owner = 0, std::string_view menu_name = "",
                  LPARAM create_param = 0);
// Sends WM_DESTROY to the window (after its controls are gone) and forgets it, with its timers
// and queued messages. Destroying a window destroys the top-level windows it owns first.
bool DestroyWindow(HWND hwnd);
bool IsWindow(HWND hwnd);
// The default handling: WM_CLOSE destroys, WM_SYSCOMMAND does SC_MINIMIZE, SC_RESTORE,
// SC_CLOSE (posts WM_CLOSE), WM_PAINT validates.
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

// Returns whether the window was visible before. SW_MINIMIZE etc. minimize, SW_RESTORE and
// SW_SHOWNORMAL restore; WM_SHOWWINDOW and WM_SIZE tell the window.
bool ShowWindow(HWND hwnd, int command);
bool IsWindowVisible(HWND hwnd);
bool IsIconic(HWND hwnd);
// Returns whether the window was disabled before. Disabled windows get no user input.
bool EnableWindow(HWND hwnd, bool enable);
bool IsWindowEnabled(HWND hwnd);
bool SetWindowText(HWND hwnd, std::string_view text);
// A word of the program's own kept with the window, typically the object behind it (set from
// WM_CREATE's create_param, since one class procedure serves every window of the class);
// SetWindowData returns the previous word, both give 0 for a window that is not there.
LPARAM SetWindowData(HWND hwnd, LPARAM data);
LPARAM GetWindowData(HWND hwnd);
std::string GetWindowText(HWND hwnd);
// Moves and sizes (client size in cells); sends WM_SIZE when the size changed.
bool MoveWindow(HWND hwnd, int x, int y, int width, int height);
struct CellSize {
  int columns = 0;
  int rows = 0;
};
CellSize GetClientSize(HWND hwnd);
// The size of the screen the backend shows the windows on, in cells; 0 by 0 when it has none
// (headless). A backend sets it when it learns it and when the screen is resized; a change
// posts WM_DISPLAYCHANGE to every top-level window.
CellSize GetScreenSize();
void set_screen_size(int rows, int columns);

HWND SetFocus(HWND hwnd);  // returns the previous focus
HWND GetFocus();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();

// Marks the window for a WM_PAINT when its loop is next idle.
bool InvalidateRect(HWND hwnd);
// Sends WM_PAINT now when the window is invalid.
bool UpdateWindow(HWND hwnd);

// The icon shown while minimized (a name from the templates) when the program does not draw one.
bool SetWindowIcon(HWND hwnd, std::string_view icon_name);

// Inspection. The record of a live window, or null.
const Window* find_window(HWND hwnd);
// Live frame windows and dialogs, oldest first.
std::vector<HWND> top_level_windows();
// The same, bottom first: the window activated last is at the end.
std::vector<HWND> z_order();

// How the program's main window is to be shown at start (what the original system passed to
// the program): ORV_SHOW=minimized gives SW_SHOWMINNOACTIVE, hidden SW_HIDE, anything else
// (or nothing) SW_SHOWNORMAL. So the spooler can be started minimized, as a service.
int startup_show_command();

// Forgets every window, timer, queued message, class, idle hook and the quit state; keeps the
// templates; handles start from 1 again. For tests, between cases.
void reset_window_system();

}  // namespace platform::win
