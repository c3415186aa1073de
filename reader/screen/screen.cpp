#include "reader/screen/screen.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/text/printf_string.h"
#include "platform/text/utf8.h"
#include "reader/screen/screen_size.h"
#include "reader/screen/terminal_port.h"

namespace orv {

namespace {

void emit(char c) {
  if (TerminalPort* port = terminal_port()) port->put_char(c);
}

void emit(std::string_view s) {
  if (TerminalPort* port = terminal_port()) {
    for (char c : s) port->put_char(c);
  }
}

void repaint() {
  if (TerminalPort* port = terminal_port()) port->request_repaint();
}

// The 4096-byte formatting buffer of the formatted primitives.
std::string format_text(const char* format, va_list ap) {
  std::string text = platform::text::vprintf_string(format, ap);
  if (text.size() > 4095) text.resize(4095);
  return text;
}

void move_to(int row, int column) {
  ScreenState& s = screen_state;
  if (column < 0) column = 0;
  if (column > COLUMNS - 1) column = COLUMNS - 1;
  if (row < 0) row = 0;
  int extra_line_feeds = 0;
  if (row > LINES) {
    extra_line_feeds = column == 0 ? row - LINES : 0;
    row = LINES;
  }
  char buf[32];
  if (s.wrapped) {
    // The screen buffer does not wrap by itself, so after a character in the last column its
    // cursor is not where the bookkeeping says: only an absolute move is safe.
    std::snprintf(buf, sizeof buf, "\033[%d;%dH", row + 1, column + 1);
    emit(buf);
  } else if (row == s.row) {
    int delta = column - s.column;
    if (delta != 0 && std::abs(delta) < 5) {
      for (int i = 0; i < std::abs(delta); ++i) {
        if (delta > 0) {
          emit(terminal_caps.cursor_right);
        } else {
          emit('\b');
        }
      }
    } else if (delta != 0) {
      std::snprintf(buf, sizeof buf, "\033[%d;%dH", row + 1, column + 1);
      emit(buf);
    }
  } else if (row == s.row + 1 && column == 0) {
    if (s.column != 0) emit('\r');
    emit('\n');
  } else if (column == s.column && std::abs(row - s.row) < 5) {
    for (int i = 0; i < std::abs(row - s.row); ++i)
      emit(row > s.row ? terminal_caps.cursor_down : terminal_caps.cursor_up);
  } else {
    std::snprintf(buf, sizeof buf, "\033[%d;%dH", row + 1, column + 1);
    emit(buf);
  }
  s.row = row;
  s.column = column;
  s.wrapped = false;
  if (extra_line_feeds > 0) {
    emit('\r');
    for (int i = 0; i < extra_line_feeds; ++i) emit('\n');
  }
}

void write_one(int c) {
  ScreenState& s = screen_state;
  switch (c) {
    case '\a':
      emit('\a');
      break;
    case '\b':
      if (s.column > 0) {
        emit('\b');
        --s.column;
      }
      break;
    case '\t': {
      emit('\t');
      int next = (s.column / terminal_caps.tab_spacing + 1) * terminal_caps.tab_spacing;
      s.column = next >= COLUMNS ? COLUMNS - 1 : next;
      break;
    }
    case '\n':
      if (!s.wrapped) {
        emit('\n');
        if (s.row < LINES) ++s.row;
      }
      break;
    case '\r':
      if (s.wrapped) return;  // swallowed; the flag stays, so a following '\n' goes too
      emit('\r');
      s.column = 0;
      break;
    default: {
      char shown = (c >= 0x20 && c <= 0x7E) ? char(c) : '?';
      emit(shown);
      if (s.column >= COLUMNS - 1) {
        if (s.row < LINES) ++s.row;
        s.column = 0;
        s.wrapped = true;
        return;
      }
      ++s.column;
      break;
    }
  }
  s.wrapped = false;
}

// A character beyond ASCII, `width` columns wide; the bookkeeping is that of write_one.
void write_wide(std::string_view bytes, int width) {
  ScreenState& s = screen_state;
  if (width == 0) {
    emit(bytes);  // a combining mark: on the character before, no column of its own
    return;
  }
  emit(bytes);
  if (s.column + width > COLUMNS - 1) {
    if (s.row < LINES) ++s.row;
    s.column = 0;
    s.wrapped = true;
    return;
  }
  s.column += width;
  s.wrapped = false;
}

void put_text_at(int row, int column, std::string_view text) {
  move_to(row, column);
  for (size_t i = 0; i < text.size();) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      write_one(c);
      ++i;
      continue;
    }
    // UTF-8 goes to the screen whole; a byte that starts no valid sequence, or a character
    // that would command the terminal, is a '?'.
    platform::text::DecodedChar d = platform::text::decode_at(text, i);
    if (!d.valid || platform::text::is_terminal_control(d.code)) {
      write_one('?');
    } else {
      write_wide(text.substr(i, size_t(d.length)), platform::text::char_width(d.code));
    }
    i += size_t(d.length);
  }
}

}  // namespace

void init_terminal() {
  terminal_caps = TerminalCaps{};
  cursor_keys = CursorKeys{};
  screen_state.row = screen_state.column = 0;
  screen_state.wrapped = false;
  screen_state.cursor_keys_active = 0;
  screen_state.keypad_transmit = 0;
}

const char* terminal_capability(std::string_view name) {
  static char answer[32];
  if (name.size() < 2) return nullptr;
  const std::string* value = nullptr;
  if (name.substr(0, 2) == "so") value = &terminal_caps.standout_start;
  if (name.substr(0, 2) == "se") value = &terminal_caps.standout_end;
  if (value == nullptr) return nullptr;
  std::snprintf(answer, sizeof answer, "%s", value->c_str());
  return answer;
}

void write_raw(std::string_view text) {
  emit(text);
  repaint();
}

int clear_screen() {
  screen_state.row = screen_state.column = 0;
  screen_state.wrapped = false;
  write_raw(terminal_caps.clear_screen);
  return 0;
}

int move_cursor(int row, int column) {
  move_to(row, column);
  repaint();
  return 0;
}

int write_char(int c) {
  write_one(c);
  repaint();
  return 0;
}

int write_text(std::string_view text) {
  put_text_at(screen_state.row, screen_state.column, text);
  repaint();
  return 0;
}

int put_line(int row, int column, std::string_view text) {
  put_text_at(row, column, text);
  repaint();
  return 0;
}

int put_line_fmt(int row, int column, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::string text = format_text(format, ap);
  va_end(ap);
  return put_line(row, column, text);
}

int write_at_cursor(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::string text = format_text(format, ap);
  va_end(ap);
  return put_line(screen_state.row, screen_state.column, text);
}

int put_centred(int row, std::string_view text) {
  int width = platform::text::text_width(text);
  int column = width > COLUMNS ? 0 : (COLUMNS - width) / 2;
  return put_line(row, column, text);
}

int clear_to_eol() {
  if (terminal_caps.clear_to_eol.empty()) return -1;
  screen_state.wrapped = false;
  write_raw(terminal_caps.clear_to_eol);
  return 0;
}

int clear_to_eos() {
  // Down to the screen's last row but one, as on the full 25 rows; a screen shorter than the
  // capability's lines (80 by 24) stops at its own, where a move further down stays put.
  int last = std::min(terminal_caps.lines, LINES) - 1;
  while (screen_state.row < last) {
    emit(terminal_caps.clear_to_eol);
    int from = screen_state.row;
    move_to(from + 1, 0);
    if (screen_state.row <= from) break;
  }
  repaint();
  return -1;
}

int start_standout() {
  screen_state.wrapped = false;
  write_raw(terminal_caps.standout_start);
  return 0;
}

int end_standout() {
  screen_state.wrapped = false;
  write_raw(terminal_caps.standout_end);
  return 0;
}

int new_line() { return write_char('\n'); }
int carriage_return() { return write_char('\r'); }

void set_raw(bool on) { screen_state.raw = on ? 1 : 0; }

}  // namespace orv
