#pragma once
// The text screen of the reader: what it keeps between two primitives (the terminal's
// capabilities and cursor keys, the cursor bookkeeping, the size in rows and columns, the colour
// roles, the status message of the last command, the terminal port it draws in) and the
// primitives every text screen draws with, keys and the line editor included. The primitives
// keep the cursor bookkeeping, choose the shortest ANSI sequence for a move, and write into the
// port (the terminal window's screen buffer), asking it to repaint after each primitive.
//
// Contract: primitives whose capability is missing return -1 and write nothing; the others
// return 0. Without a port, output is dropped and every key read gives -1.
//
// The members are defined by job: screen.cpp draws, colours.cpp colours, messages.cpp keeps the
// status message, keys.cpp reads keys, line_input.cpp edits a line.

#include <string>
#include <string_view>

#include "reader/screen/colour_roles.h"
#include "reader/screen/key_names.h"
#include "reader/screen/screen_state.h"

namespace orv {

class TerminalPort;

struct TextScreen {
  TerminalCaps caps;
  CursorKeys cursor_keys;
  ScreenState state;
  int lines = 25;
  int columns = 80;
  ColourRoles colours;
  std::string error_text;        // at most 255 characters
  TerminalPort* port = nullptr;  // the terminal window drawn in; not owned
  // The rest of a special key's cursor sequence, handed out one character per read_key.
  const char* pending_sequence = nullptr;
  int interrupt_count = 0;  // raised by raise_interrupt; the next read_key gives ctrl('C')

  // The capabilities and cursor keys of the "ansi" terminal, the cursor home.
  void init_terminal();
  // Only "so" and "se" are answered, with text that lasts as long as `caps`; null for others.
  const char* capability(std::string_view name) const;

  int clear_screen();
  int move_cursor(int row, int column);
  int write_char(int c);
  // Text at the cursor, character by character as write_char writes them; UTF-8 sequences go
  // to the screen whole (a byte that starts none is a '?').
  int write_text(std::string_view text);
  int put_line(int row, int column, std::string_view text);
  int put_line_fmt(int row, int column, const char* format, ...)
      __attribute__((format(printf, 4, 5)));
  // put_line_fmt at the cursor.
  int write_at_cursor(const char* format, ...) __attribute__((format(printf, 2, 3)));
  int put_centred(int row, std::string_view text);
  int clear_to_eol();
  int clear_to_eos();  // there is no sequence for it: lines are cleared one by one; returns -1
  int start_standout();
  int end_standout();
  int new_line();
  int carriage_return();
  void set_raw(bool on);
  // Writes text to the port without bookkeeping (escape sequences), then asks for a repaint.
  void write_raw(std::string_view text);

  // Nothing with colours off or an empty role.
  void write_colour(ColourRole role);
  // Fills empty roles with their defaults (title 1/7, normal 0/7, menu 2/7, prompt none).
  void default_colour_roles();
  // A menu line in which "<" and ">" mark command keys: with colours on the keys are in the
  // normal colour and the rest in the menu colour; with colours off "<d>elete" shows as
  // d)elete, "e<x>it" as e(x)it and "<return>" as return.
  int write_menu_text(std::string_view text);

  void set_error(std::string_view text);  // keeps 255 characters of it
  void show_error(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void clear_error();
  void prompt_line(std::string_view text);  // row lines-3, then clear to end of line
  void status_line(std::string_view text);  // row lines-1, then clear to end of line

  // One key: a character code, ctrl('C') after an interrupt, or -1 once input has ended.
  // Special keys arrive from the window as a 0 followed by a scan code and are handed on as
  // ANSI cursor sequences, one character per call.
  int read_key();
  // After an escape_key: true when the rest of a cursor sequence follows at once (a special
  // key, or a sequence typed whole), false for an Esc typed alone.
  bool key_sequence_pending();
  // The break handler's: the next read_key returns ctrl('C').
  void raise_interrupt();
  // The one-line editor of every prompt (line_input.h says how it edits and what it returns).
  int line_input(std::string& buffer, int row, int column, bool append_current, bool hidden);
};

}  // namespace orv
