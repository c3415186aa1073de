#pragma once
// What a user does, as the window system sees it. Backends (tty, headless), the test driver and
// scripts all go through these, so the program hears every action the same way: as messages
// queued for its loop, with the control's own state changed first (a check box is already
// checked when its WM_COMMAND arrives, an edit already holds the typed text).
//
// Every action returns false, changing nothing, when its target is missing, hidden or disabled
// (a window under a modal dialog is disabled), or the action does not fit the control.

#include <string_view>

#include "platform/win/win_types.h"

namespace platform::win {

// Push button: BN_CLICKED. Check box: next state (0,1 or 0,1,2), then BN_CLICKED. Radio button:
// checked, the others of its group cleared, then BN_CLICKED. Others: refused.
bool click_control(HWND dialog, int id);
// List box: selects the line (LBN_SELCHANGE when it changed; a no_select list keeps none).
bool select_list_line(HWND dialog, int id, int index);
// List box: selects the line (LBN_SELCHANGE when it changed), then LBN_DBLCLK.
bool double_click_list_line(HWND dialog, int id, int index);
// List box: shows lines from top_line on (a mouse wheel); the selection stays. No message.
bool scroll_list(HWND dialog, int id, int top_line);
// Edit: replaces its text as if typed (cut to the limit; refused when read-only), EN_CHANGE.
bool set_edit_text(HWND dialog, int id, std::string_view text);
// A key pressed in the window (the focused control of a dialog, or a frame window): WM_KEYDOWN
// with the key and its character (0 when none); TranslateMessage then makes WM_CHAR.
bool press_key(HWND hwnd, int virtual_key, int character = 0, unsigned modifiers = 0);
// Gives the keyboard focus to a control that takes it (a click on an edit).
bool focus_control(HWND dialog, int id);
// Each character pressed in turn (Enter for '\r' or '\n', Esc for 27, Tab, Backspace).
bool type_text(HWND hwnd, std::string_view text);
// Menu bar item (WM_COMMAND) and system-menu item (WM_SYSCOMMAND) by id; refused when the menu
// has no such item or it is grayed.
bool choose_menu_item(HWND hwnd, int id);
bool choose_system_menu_item(HWND hwnd, int id);
// The close button: WM_CLOSE.
bool close_window(HWND hwnd);
// Brings a window to the front and gives it the focus (a click on it).
bool activate_window(HWND hwnd);

}  // namespace platform::win
