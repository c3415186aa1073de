#pragma once
// TRANSITIONAL, the whole header: the screen primitives as free functions drawing on
// shared_text_screen(), and the old names of its state, for callers not yet passed a screen.
// Each function is the TextScreen member of the same name (text_screen.h), which says what it
// does.

#include <string_view>

#include "reader/screen/keys.h"
#include "reader/screen/screen_state.h"

namespace orv {

extern TerminalCaps& terminal_caps;
extern CursorKeys& cursor_keys;
extern ScreenState& screen_state;

void init_terminal();
const char* terminal_capability(std::string_view name);

int clear_screen();
int move_cursor(int row, int column);
int write_char(int c);
int write_text(std::string_view text);
int put_line(int row, int column, std::string_view text);
int put_line_fmt(int row, int column, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
int write_at_cursor(const char* format, ...) __attribute__((format(printf, 1, 2)));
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

}  // namespace orv
