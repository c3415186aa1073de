#pragma once
// The text screen of the reader: what it keeps between two primitives (the terminal's
// capabilities and cursor keys, the cursor bookkeeping, the size in rows and columns, the colour
// roles, the status message of the last command) and the primitives every text screen draws
// with, keys and the line editor included.
//
// Contract: as the free primitives of screen.h, messages.h, colours.h, keys.h and line_input.h.

#include <string>
#include <string_view>

#include "reader/screen/colours.h"
#include "reader/screen/screen.h"

namespace orv {

struct TextScreen {
  TerminalCaps caps;
  CursorKeys cursor_keys;
  ScreenState state;
  int lines = 25;
  int columns = 80;
  ColourRoles colours;
  std::string error_text;  // at most 255 characters

  void init_terminal();
  const char* capability(std::string_view name) const;

  int clear_screen();
  int move_cursor(int row, int column);
  int write_char(int c);
  int write_text(std::string_view text);
  int put_line(int row, int column, std::string_view text);
  int put_line_fmt(int row, int column, const char* format, ...)
      __attribute__((format(printf, 4, 5)));
  int write_at_cursor(const char* format, ...) __attribute__((format(printf, 2, 3)));
  int put_centred(int row, std::string_view text);
  int clear_to_eol();
  int clear_to_eos();
  int start_standout();
  int end_standout();
  int new_line();
  int carriage_return();
  void set_raw(bool on);
  int write_menu_text(std::string_view text);
  void write_raw(std::string_view text);
  void write_colour(ColourRole role);
  void default_colour_roles();

  void set_error(std::string_view text);
  void show_error(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void clear_error();
  void prompt_line(std::string_view text);  // row lines-3, then clear to end of line
  void status_line(std::string_view text);  // row lines-1, then clear to end of line

  int read_key();
  bool key_sequence_pending();
  int line_input(std::string& buffer, int row, int column, bool append_current, bool hidden);
};

}  // namespace orv
