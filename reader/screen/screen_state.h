#pragma once
// What the screen primitives keep between two calls: the capabilities of the "ansi" terminal,
// the cursor keys, and the cursor bookkeeping.

#include <string>

#include "reader/screen/key_names.h"

namespace orv {

// The capability set of the "ansi" terminal.
struct TerminalCaps {
  std::string clear_screen = "\033[;H\033[2J";
  std::string cursor_motion = "\033[%i%d;%dH";  // kept; moves use "\033[%d;%dH"
  std::string cursor_up = "\033[A", cursor_down = "\033[B", cursor_right = "\033[C";
  std::string cursor_left;  // none: a backspace is used
  std::string standout_start = "\033[7m", standout_end = "\033[m";
  std::string underline_start = "\033[4m", underline_end = "\033[m";
  std::string inverse_start = "\033[7m", inverse_end = "\033[m";
  std::string half_bright;
  std::string clear_to_eol = "\033[K";
  std::string clear_to_eos;
  std::string memory_lock, memory_unlock;
  std::string keypad_on = "\033[?1h\033=", keypad_off = "\033[?1l\033>";
  int lines = 25, columns = 80;
  int tab_spacing = 8;
  bool automatic_margins = true;
  bool newline_glitch = false;
};

// Cursor-key strings the command dispatcher recognises.
struct CursorKeys {
  std::string up = "\033[A", down = "\033[B", left = "\033[D", right = "\033[C";
};

struct ScreenState {
  int row = 0, column = 0;
  bool wrapped = false;  // a character went into the last column; the terminal moved on
  int raw = 0;
  int cursor_keys_active = 0;
  int keypad_transmit = 0;
  int erase_char = '\b';
  int kill_char = ctrl('U');
};

}  // namespace orv
