/*
 * Draws on the terminal through the port and keeps in `state` the row and column where the next
 * character belongs. Cursor moves and text pass through move_to, write_one and write_wide, which
 * send bytes and update the state together; the public members then ask for a repaint. Rows run
 * from 0 to `lines` inclusive. A character in the last column sets `wrapped`: the state then
 * stands at the start of the next row before the terminal's cursor does. Without a port nothing is
 * sent, but the state still changes.
 */
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "platform/text/printf_string.h"
#include "platform/text/utf8.h"
#include "reader/screen/terminal_port.h"
#include "reader/screen/terminal_print.h"
#include "reader/screen/text_screen.h"

namespace orv {

namespace {

void emit(TextScreen& screen, char c) {
  if (screen.port) screen.port->put_char(c);
}

void emit(TextScreen& screen, std::string_view s) {
  if (screen.port) {
    for (char c : s) screen.port->put_char(c);
  }
}

void repaint(TextScreen& screen) {
  if (screen.port) screen.port->request_repaint();
}

// The 4096-byte formatting buffer of the formatted primitives.
std::string format_text(const char* format, va_list ap) {
  std::string text = platform::text::vprintf_string(format, ap);
  if (text.size() > 4095) text.resize(4095);
  return text;
}

// The sequence counts rows and columns from 1, the state from 0: row 0, column 0 is sent as "1;1".
void absolute_move(TextScreen& screen, int row, int column) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "\033[%d;%dH", row + 1, column + 1);
  emit(screen, buf);
}

void move_to(TextScreen& screen, int row, int column) {
  ScreenState& s = screen.state;
  const TerminalCaps& caps = screen.caps;
  if (column < 0) column = 0;
  if (column > screen.columns - 1) column = screen.columns - 1;
  if (row < 0) row = 0;
  int extra_line_feeds = 0;
  if (row > screen.lines) {
    // A row below the screen scrolls it: with `lines` 24, row 26 and column 0 move to row 24 and
    // then send two line feeds. At another column the row is only held at 24.
    extra_line_feeds = column == 0 ? row - screen.lines : 0;
    row = screen.lines;
  }
  if (s.wrapped) {
    // The screen buffer does not wrap by itself, so after a character in the last column its
    // cursor is not where the bookkeeping says: only an absolute move is safe.
    absolute_move(screen, row, column);
  } else if (row == s.row) {
    int delta = column - s.column;
    // One to four columns are covered in single steps, a longer way by an absolute move; a delta
    // of 0 sends nothing.
    if (delta != 0 && std::abs(delta) < 5) {
      for (int i = 0; i < std::abs(delta); ++i) {
        if (delta > 0) {
          emit(screen, caps.cursor_right);
        } else {
          emit(screen, '\b');
        }
      }
    } else if (delta != 0) {
      absolute_move(screen, row, column);
    }
  } else if (row == s.row + 1 && column == 0) {
    // A line feed alone keeps the column, so the '\r' has to go first.
    if (s.column != 0) emit(screen, '\r');
    emit(screen, '\n');
  } else if (column == s.column && std::abs(row - s.row) < 5) {
    for (int i = 0; i < std::abs(row - s.row); ++i)
      emit(screen, row > s.row ? caps.cursor_down : caps.cursor_up);
  } else {
    absolute_move(screen, row, column);
  }
  s.row = row;
  s.column = column;
  s.wrapped = false;
  if (extra_line_feeds > 0) {
    emit(screen, '\r');
    for (int i = 0; i < extra_line_feeds; ++i) emit(screen, '\n');
  }
}

void write_one(TextScreen& screen, int c) {
  ScreenState& s = screen.state;
  switch (c) {
    case '\a':
      emit(screen, '\a');
      break;
    case '\b':
      // At column 0 the backspace is not sent, so the column never becomes negative.
      if (s.column > 0) {
        emit(screen, '\b');
        --s.column;
      }
      break;
    case '\t': {
      emit(screen, '\t');
      // The next tab stop: with stops every 8 columns, column 10 goes to 16. On 80 columns, column
      // 78 would reach 80 and is held at 79.
      int next = (s.column / screen.caps.tab_spacing + 1) * screen.caps.tab_spacing;
      s.column = next >= screen.columns ? screen.columns - 1 : next;
      break;
    }
    case '\n':
      // The wrap has already counted the row down, so a full line followed by "\r\n" advances one
      // row and not two.
      if (!s.wrapped) {
        emit(screen, '\n');
        if (s.row < screen.lines) ++s.row;
      }
      break;
    case '\r':
      if (s.wrapped) return;  // swallowed; the flag stays, so a following '\n' goes too
      emit(screen, '\r');
      s.column = 0;
      break;
    default: {
      // An ESC or another control character not handled above becomes '?', so it cannot start a
      // terminal command.
      char shown = (c >= 0x20 && c <= 0x7E) ? char(c) : '?';
      emit(screen, shown);
      if (s.column >= screen.columns - 1) {
        if (s.row < screen.lines) ++s.row;
        s.column = 0;
        s.wrapped = true;
        return;
      }
      ++s.column;
      break;
    }
  }
  // Reached by all but the character that wraps and the '\r' swallowed after it, which both leave
  // the flag set.
  s.wrapped = false;
}

// A character beyond ASCII, `width` columns wide; the bookkeeping is that of write_one.
void write_wide(TextScreen& screen, std::string_view bytes, int width) {
  ScreenState& s = screen.state;
  emit(screen, bytes);
  if (width == 0) return;  // a combining mark: on the character before, no column of its own
  // On 80 columns a character two wide at column 78 fills the row and wraps; at column 77 it
  // leaves the cursor at 79.
  if (s.column + width > screen.columns - 1) {
    if (s.row < screen.lines) ++s.row;
    s.column = 0;
    s.wrapped = true;
    return;
  }
  s.column += width;
  s.wrapped = false;
}

void put_text_at(TextScreen& screen, int row, int column, std::string_view text) {
  move_to(screen, row, column);
  for (size_t i = 0; i < text.size();) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      write_one(screen, c);
      ++i;
      continue;
    }
    // UTF-8 goes to the screen whole; a byte that starts no valid sequence, or a character
    // that would command the terminal, is a '?'.
    platform::text::DecodedChar d = platform::text::decode_at(text, i);
    if (!d.valid || platform::text::is_terminal_control(d.code)) {
      write_one(screen, '?');
    } else {
      write_wide(screen, text.substr(i, size_t(d.length)), platform::text::char_width(d.code));
    }
    i += size_t(d.length);
  }
}

}  // namespace

void TextScreen::init_terminal() {
  caps = TerminalCaps{};
  cursor_keys = CursorKeys{};
  state.row = state.column = 0;
  state.wrapped = false;
  state.cursor_keys_active = 0;
  state.keypad_transmit = 0;
}

// Only the first two characters of the name count. The pointer is into `caps`, so it must not be
// kept over a change there, such as init_terminal makes.
const char* TextScreen::capability(std::string_view name) const {
  if (name.size() < 2) return nullptr;
  if (name.substr(0, 2) == "so") return caps.standout_start.c_str();
  if (name.substr(0, 2) == "se") return caps.standout_end.c_str();
  return nullptr;
}

// Nothing here is counted in the state: a sequence that moves the cursor needs its caller to set
// row and column, as clear_screen does.
void TextScreen::write_raw(std::string_view text) {
  emit(*this, text);
  repaint(*this);
}

int TextScreen::clear_screen() {
  state.row = state.column = 0;
  state.wrapped = false;
  write_raw(caps.clear_screen);
  return 0;
}

int TextScreen::move_cursor(int row, int column) {
  move_to(*this, row, column);
  repaint(*this);
  return 0;
}

int TextScreen::write_char(int c) {
  write_one(*this, c);
  repaint(*this);
  return 0;
}

int TextScreen::write_text(std::string_view text) {
  // The move to the state's own position sends nothing as a rule, but after a wrap it brings the
  // terminal's cursor to the next row, which write_char does not do.
  put_text_at(*this, state.row, state.column, text);
  repaint(*this);
  return 0;
}

int TextScreen::put_line(int row, int column, std::string_view text) {
  put_text_at(*this, row, column, text);
  repaint(*this);
  return 0;
}

int TextScreen::put_line_fmt(int row, int column, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::string text = format_text(format, ap);
  va_end(ap);
  return put_line(row, column, text);
}

int TextScreen::write_at_cursor(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::string text = format_text(format, ap);
  va_end(ap);
  return put_line(state.row, state.column, text);
}

int TextScreen::put_centred(int row, std::string_view text) {
  int width = platform::text::text_width(text);
  // On 80 columns a text 11 wide starts at column 34; one wider than the screen starts at 0.
  int column = width > columns ? 0 : (columns - width) / 2;
  return put_line(row, column, text);
}

int TextScreen::clear_to_eol() {
  if (caps.clear_to_eol.empty()) return -1;
  state.wrapped = false;
  write_raw(caps.clear_to_eol);
  return 0;
}

int TextScreen::clear_to_eos() {
  // Down to the screen's last row but one, as on the full 25 rows; a screen shorter than the
  // capability's lines (80 by 24) stops at its own, where a move further down stays put.
  int last = std::min(caps.lines, lines) - 1;
  // The first row is cleared from the cursor on, the others from column 0. The cursor ends on row
  // `last`, which is not itself cleared.
  while (state.row < last) {
    emit(*this, caps.clear_to_eol);
    int from = state.row;
    move_to(*this, from + 1, 0);
    if (state.row <= from) break;
  }
  repaint(*this);
  return -1;
}

int TextScreen::start_standout() {
  state.wrapped = false;
  write_raw(caps.standout_start);
  return 0;
}

int TextScreen::end_standout() {
  state.wrapped = false;
  write_raw(caps.standout_end);
  return 0;
}

int TextScreen::new_line() { return write_char('\n'); }
int TextScreen::carriage_return() { return write_char('\r'); }

// Only notes the mode in the state; the port is not told.
void TextScreen::set_raw(bool on) { state.raw = on ? 1 : 0; }

}  // namespace orv
