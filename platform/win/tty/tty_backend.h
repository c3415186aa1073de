#pragma once
// The terminal backend of the window system (ncurses): what a person uses.
//
// It draws every shown window into one desktop picture (desktop_painter.h) and shows the part
// around the focus (viewport.h). Keys go to the active window through press_key (the model
// handles Tab, Enter, Esc, mnemonics, list and edit keys); the backend itself keeps
//   F10         the active window's menu bar      Alt+Space   its system menu
//   F6          the next window (icons included)  Enter       restores a window shown as icon
// Mouse presses click buttons, select list lines (a double click is a double click), focus
// edits, activate windows, and open the menus. A child program started in the foreground gets
// the terminal (platform::TerminalHandoff) and the screen is redrawn when it is back.

#include <memory>

#include "platform/win/backend.h"

namespace platform::win::tty {

// Null when standard input and output are not a terminal curses can use.
std::unique_ptr<Backend> make_tty_backend();

}  // namespace platform::win::tty
