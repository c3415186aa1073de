#pragma once
// The screen primitives every text screen of the reader draws with. They keep the cursor
// bookkeeping, choose the shortest ANSI sequence for a move, and write into the terminal
// port (the terminal window's screen buffer), asking it to repaint after each primitive.
//
// Contract: primitives whose capability is missing return -1 and write nothing; the others
// return 0.

#include <string>
#include <string_view>

#include "reader/screen/keys.h"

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

extern TerminalCaps& terminal_caps;
extern CursorKeys& cursor_keys;
extern ScreenState& screen_state;

void init_terminal();
// Only "so" and "se" are answered; null for anything else.
const char* terminal_capability(std::string_view name);

int clear_screen();
int move_cursor(int row, int column);
int write_char(int c);
// Text at the cursor, character by character as write_char writes them; UTF-8 sequences go to
// the screen whole (a byte that starts none is a '?').
int write_text(std::string_view text);
int put_line(int row, int column, std::string_view text);
int put_line_fmt(int row, int column, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// put_line_fmt at the cursor; up to three arguments.
int write_at_cursor(const char* format, ...) __attribute__((format(printf, 1, 2)));
int put_centred(int row, std::string_view text);
int clear_to_eol();
int clear_to_eos();  // there is no sequence for it: lines are cleared one by one; returns -1
int start_standout();
int end_standout();
int new_line();
int carriage_return();
void set_raw(bool on);
int write_menu_text(std::string_view text);

// Writes text to the port without bookkeeping (escape sequences), then asks for a repaint.
void write_raw(std::string_view text);

}  // namespace orv
