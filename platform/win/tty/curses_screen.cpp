#include "platform/win/tty/curses_screen.h"

// The wide-character curses (ncursesw): cells hold UTF-8 characters.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "platform/text/utf8.h"
#include "platform/win/tty/key_decoder.h"

namespace platform::win::tty {

namespace {

// Long enough for a terminal's escape sequence to arrive in one piece over a loaded machine or
// a slow link, short enough that a lone Esc still feels immediate.
constexpr int escape_delay_ms = 100;

SCREEN* g_screen = nullptr;

int colour_of(int colour, bool foreground, bool defaults) {
  // White on black is the window system's default: let the terminal's own colours show.
  if (defaults && foreground && colour == 7) return -1;
  if (defaults && !foreground && colour == 0) return -1;
  static const int table[8] = {COLOR_BLACK, COLOR_RED,     COLOR_GREEN, COLOR_YELLOW,
                               COLOR_BLUE,  COLOR_MAGENTA, COLOR_CYAN,  COLOR_WHITE};
  return table[colour & 7];
}

attr_t curses_attributes(CellAttribute a) {
  attr_t out = A_NORMAL;
  if (a & 0x40) out |= A_REVERSE;
  if (a & 0x80) out |= A_BOLD;
  if (a & underline_attribute) out |= A_UNDERLINE;
  return out;
}

short curses_pair(CellAttribute a, bool colours) {
  if (!colours) return 0;
  int pair = 1 + (a & 7) + ((a >> 3) & 7) * 8;
  if ((a & 0x3f) != default_cell_attribute && pair < COLOR_PAIRS) return static_cast<short>(pair);
  return 0;
}

// The cell's character as curses takes it: the UTF-8 decoded when the terminal speaks it,
// else '?' for anything beyond ASCII (one per column, so the row keeps its place).
void cell_characters(const CanvasCell& cell, bool utf8, wchar_t (&out)[CCHARW_MAX + 1]) {
  std::size_t n = 0;
  std::string_view text = cell.text;
  if (text.empty()) text = " ";
  if (!utf8) {
    auto byte = static_cast<unsigned char>(text[0]);
    out[n++] = byte >= 32 && byte < 127 ? wchar_t(byte) : L'?';
    out[n] = 0;
    return;
  }
  for (std::size_t i = 0; i < text.size() && n < CCHARW_MAX;) {
    platform::text::DecodedChar d = platform::text::decode_at(text, i);
    i += static_cast<std::size_t>(d.length);
    wchar_t w = d.valid ? static_cast<wchar_t>(d.code) : L'?';
    if (!d.valid || platform::text::is_terminal_control(d.code)) w = L'?';
    out[n++] = w;
  }
  out[n] = 0;
}

int tty_key_of(int ch) {
  if (ch >= KEY_F(1) && ch <= KEY_F(24)) return tty_function_1 + (ch - KEY_F(1));
  switch (ch) {
    case KEY_UP:
      return tty_up;
    case KEY_DOWN:
      return tty_down;
    case KEY_LEFT:
      return tty_left;
    case KEY_RIGHT:
      return tty_right;
    case KEY_HOME:
      return tty_home;
    case KEY_END:
      return tty_end;
    case KEY_PPAGE:
      return tty_page_up;
    case KEY_NPAGE:
      return tty_page_down;
    case KEY_IC:
      return tty_insert;
    case KEY_DC:
      return tty_delete;
    case KEY_BACKSPACE:
      return tty_backspace;
    case KEY_ENTER:
      return tty_enter;
    case KEY_BTAB:
      return tty_back_tab;
    case KEY_SLEFT:
      return tty_shift_left;
    case KEY_SRIGHT:
      return tty_shift_right;
    case KEY_SHOME:
      return tty_shift_home;
    case KEY_SEND:
      return tty_shift_end;
    default:
      return 0;
  }
}

}  // namespace

CursesScreen::~CursesScreen() { close(); }

bool CursesScreen::open() {
  if (open_) return true;
  // The terminal's character set comes from the user's locale; only the character type is
  // taken, so numbers and messages keep the C forms.
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  utf8_ = codeset != nullptr &&
          (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
  g_screen = newterm(nullptr, stdout, stdin);
  if (!g_screen) return false;
  set_term(g_screen);
  open_ = true;
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  set_escdelay(escape_delay_ms);
  if (has_colors()) {
    start_color();
    bool defaults = use_default_colors() == OK;
    for (int bg = 0; bg < 8; ++bg) {
      for (int fg = 0; fg < 8; ++fg) {
        int pair = 1 + fg + bg * 8;
        if (pair >= COLOR_PAIRS) continue;
        init_pair(static_cast<short>(pair), static_cast<short>(colour_of(fg, true, defaults)),
                  static_cast<short>(colour_of(bg, false, defaults)));
      }
    }
    colours_ = true;
  }
  // Raw presses and releases: double clicks are told apart by the backend, so curses need not
  // hold a press back to see whether a click follows.
  mouseinterval(0);
  // Curses still joins a press and a release that arrive together into a click.
  mousemask(BUTTON1_PRESSED | BUTTON1_RELEASED | BUTTON1_CLICKED | BUTTON1_DOUBLE_CLICKED |
                BUTTON1_TRIPLE_CLICKED | BUTTON4_PRESSED
#ifdef BUTTON5_PRESSED
                | BUTTON5_PRESSED
#endif
            ,
            nullptr);
  return true;
}

void CursesScreen::close() {
  if (!open_) return;
  if (!released_) endwin();
  delscreen(g_screen);
  g_screen = nullptr;
  open_ = false;
  released_ = false;
}

int CursesScreen::rows() const { return open_ ? LINES : 0; }
int CursesScreen::columns() const { return open_ ? COLS : 0; }

void CursesScreen::update_size() {
  if (!open_ || released_) return;
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    resize_term(ws.ws_row, ws.ws_col);
  }
  clearok(curscr, TRUE);
}

void CursesScreen::draw(const Canvas& canvas, ViewOffset offset, const CellRect& cursor) {
  if (!open_ || released_) return;
  for (int r = 0; r < LINES; ++r) {
    for (int c = 0; c < COLS; ++c) {
      int cr = offset.row + r;
      int cc = offset.column + c;
      CanvasCell blank;
      const CanvasCell* cell = &blank;
      if (cr < canvas.rows() && cc < canvas.columns()) cell = &canvas.at(cr, cc);
      bool wide = cc + 1 < canvas.columns() && cr < canvas.rows() && canvas.at(cr, cc + 1).tail;
      if (cell->tail) {
        // Drawn with its left half; alone at the view's left edge it is a blank, and on a
        // terminal without UTF-8 it is a second '?'.
        if (utf8_ && c > 0) continue;
        blank.attribute = cell->attribute;
        if (!utf8_) blank.text = "?";
        cell = &blank;
      }
      wchar_t characters[CCHARW_MAX + 1];
      cell_characters(*cell, utf8_, characters);
      if (wide && utf8_ && c + 1 >= COLS) {
        characters[0] = L' ';  // cut by the screen's right edge
        characters[1] = 0;
      }
      cchar_t shown;
      setcchar(&shown, characters, curses_attributes(cell->attribute),
               curses_pair(cell->attribute, colours_), nullptr);
      mvadd_wch(r, c, &shown);
    }
  }
  int row = cursor.row - offset.row;
  int column = cursor.column - offset.column;
  if (cursor.row >= 0 && row >= 0 && row < LINES && column >= 0 && column < COLS) {
    move(row, column);
    curs_set(1);
  } else {
    curs_set(0);
  }
  refresh();
}

std::vector<ScreenInput> CursesScreen::read_pending() {
  std::vector<ScreenInput> out;
  if (!open_ || released_) return out;
  for (;;) {
    int ch = getch();
    if (ch == ERR) break;
    if (ch == KEY_MOUSE) {
      MEVENT event{};
      if (getmouse(&event) != OK) continue;
      MouseInput m{event.y, event.x, MouseKind::press};
      if (event.bstate & (BUTTON1_PRESSED | BUTTON1_CLICKED | BUTTON1_TRIPLE_CLICKED)) {
        m.kind = MouseKind::press;
      } else if (event.bstate & BUTTON1_DOUBLE_CLICKED) {
        m.kind = MouseKind::double_press;
      } else if (event.bstate & BUTTON1_RELEASED) {
        m.kind = MouseKind::release;
      } else if (event.bstate & BUTTON4_PRESSED) {
        m.kind = MouseKind::wheel_up;
#ifdef BUTTON5_PRESSED
      } else if (event.bstate & BUTTON5_PRESSED) {
        m.kind = MouseKind::wheel_down;
#endif
      } else {
        continue;
      }
      out.push_back(ScreenInput{0, m});
      continue;
    }
    if (ch == KEY_RESIZE) continue;  // sizes come from our own SIGWINCH watch
    if (ch >= 0 && ch < 256) {
      out.push_back(ScreenInput{ch, std::nullopt});
      continue;
    }
    int key = tty_key_of(ch);
    if (key) out.push_back(ScreenInput{key, std::nullopt});
  }
  return out;
}

void CursesScreen::release() {
  if (!open_ || released_) return;
  def_prog_mode();
  endwin();
  fflush(stdout);
  released_ = true;
}

void CursesScreen::reclaim() {
  if (!open_ || !released_) return;
  reset_prog_mode();
  released_ = false;
  update_size();
}

}  // namespace platform::win::tty
