#include "reader/frontend/orv_terminal.h"

#include "platform/win/win.h"
#include "reader/screen/terminal_print.h"

namespace orv {

namespace win = platform::win;

namespace {

constexpr const char* terminal_class = "OrvTerminal";
constexpr int cell = 8;

// Scan codes of the special keys, as the keyboard of the original machine sent them.
int scan_code(int virtual_key) {
  switch (virtual_key) {
    case win::VK_HOME:
      return 0x47;
    case win::VK_UP:
      return 0x48;
    case win::VK_PRIOR:
      return 0x49;
    case win::VK_LEFT:
      return 0x4B;
    case win::VK_RIGHT:
      return 0x4D;
    case win::VK_END:
      return 0x4F;
    case win::VK_DOWN:
      return 0x50;
    case win::VK_NEXT:
      return 0x51;
  }
  // Zero tells on_message that the key is not special, so it goes to default handling and text
  // arrives later as WM_CHAR.
  return 0;
}

}  // namespace

std::unique_ptr<OrvTerminal> OrvTerminal::create(TextScreen& screen, win::HWND owner, int rows,
                                                 int columns, TerminalKeeper* keeper) {
  {
    win::WindowClass window_class;
    window_class.name = terminal_class;
    window_class.icon = "ORVICON";
    window_class.proc = [](win::HWND hwnd, win::UINT message, win::WPARAM wparam,
                           win::LPARAM lparam) -> win::LRESULT {
      // One class procedure serves every terminal window: each window keeps its terminal,
      // given as the create parameter.
      if (message == win::WM_CREATE) win::SetWindowData(hwnd, lparam);
      auto* self = reinterpret_cast<OrvTerminal*>(win::GetWindowData(hwnd));
      if (self == nullptr) return win::DefWindowProc(hwnd, message, wparam, lparam);
      if (self->hwnd_ == 0) self->hwnd_ = hwnd;
      return self->on_message(message, wparam, lparam);
    };
    // Refused when already registered, which is all we need.
    win::RegisterClass(window_class);
  }
  std::unique_ptr<OrvTerminal> terminal(new OrvTerminal());
  terminal->keeper_ = keeper;
  terminal->buffer_ = std::make_unique<ScreenBuffer>(
      Rect{0, 0, columns * cell + 6, rows * cell + 6}, terminal.get());
  terminal->buffer_->set_font(CellFont{});
  terminal->buffer_->clear();
  terminal->buffer_->set_erase_background(true);
  terminal->hwnd_ = win::CreateWindow(
      terminal_class, "Orv Terminal", win::WS_CAPTION | win::WS_SYSMENU | win::WS_BORDER, 0, 0,
      columns, rows, owner, "", reinterpret_cast<win::LPARAM>(terminal.get()));
  if (terminal->hwnd_ == 0) return nullptr;
  terminal->screen_ = &screen;
  terminal->previous_port_ = screen.port;
  screen.port = terminal.get();
  terminal->previous_output_ = route_standard_output(terminal.get());
  return terminal;
}

OrvTerminal::~OrvTerminal() {
  if (screen_ != nullptr && screen_->port == this) {
    screen_->port = previous_port_;
    route_standard_output(previous_output_);
  }
  if (hwnd_ != 0 && win::IsWindow(hwnd_)) {
    win::SetWindowData(hwnd_, 0);  // its last messages find no terminal
    win::DestroyWindow(hwnd_);
  }
}

void OrvTerminal::show() {
  win::ShowWindow(hwnd_, win::SW_SHOW);
  win::SetActiveWindow(hwnd_);
  win::InvalidateRect(hwnd_);
}

void OrvTerminal::set_grid_size(int rows, int columns) {
  if (rows == buffer_->rows() && columns == buffer_->columns()) return;
  buffer_->set_area(Rect{0, 0, columns * cell + 6, rows * cell + 6});
  const win::Window* w = win::find_window(hwnd_);
  win::MoveWindow(hwnd_, w ? w->x : 0, w ? w->y : 0, columns, rows);
}

void OrvTerminal::hide() { win::ShowWindow(hwnd_, win::SW_HIDE); }

void OrvTerminal::reset_screen() {
  buffer_->clear();
  buffer_->allow_scroll_bar(true);
}

void OrvTerminal::write(std::string_view text) { buffer_->put_text(text); }

void OrvTerminal::put_key(int key) {
  // -1 marks the end of input; a character arriving afterwards must not replace it.
  if (slot_ == -1) return;
  slot_ = key;
}

void OrvTerminal::put_char(char c) { buffer_->put_char(c); }

void OrvTerminal::request_repaint() { win::InvalidateRect(hwnd_); }

void OrvTerminal::invalidate(const Rect& /*area*/, bool /*erase*/) { win::InvalidateRect(hwnd_); }

bool OrvTerminal::set_echo(bool on) { return buffer_->set_echo(on); }

// A special key takes two calls. For the up arrow slot_ is 0 and pending_scan_ 0x48: the first
// call returns 0 and moves 0x48 into the slot, the second returns 0x48. A slot of -1 is left in
// place, so the next call returns it again.
int OrvTerminal::take_key() {
  int key = slot_;
  if (key != -1) {
    slot_ = 0;
    if (key == 0 && pending_scan_ != 0) {
      slot_ = pending_scan_;
      pending_scan_ = 0;
    }
  }
  return key;
}

int OrvTerminal::read_key() {
  // Every prompt of every command ends here, wherever the command was started from: a key is
  // only ever asked for in front, with the keyboard.
  if (!win::IsWindowVisible(hwnd_) || win::GetActiveWindow() != hwnd_) {
    if (keeper_ != nullptr) {
      keeper_->bring_terminal_forward();
    } else {
      show();
    }
  }
  win::MSG msg;
  while (slot_empty()) {
    if (!win::GetMessage(&msg)) {
      slot_ = -1;
      break;
    }
    win::TranslateMessage(&msg);
    win::DispatchMessage(&msg);
  }
  return take_key();
}

// Dispatches at most one message per call and leaves the key in the slot for a later read.
bool OrvTerminal::key_waiting() {
  if (slot_empty()) {
    win::MSG msg;
    if (!win::GetMessage(&msg)) {
      slot_ = -1;
    } else {
      win::TranslateMessage(&msg);
      win::DispatchMessage(&msg);
    }
  }
  return !slot_empty();
}

bool OrvTerminal::key_ready() {
  win::MSG msg;
  while (slot_empty() && win::PeekMessage(&msg, win::PM_REMOVE)) {
    win::TranslateMessage(&msg);
    win::DispatchMessage(&msg);
  }
  return !slot_empty();
}

// A cell's recorded attribute (the one current when the cell was last cleared) shows its
// reverse video, so a row cleared in standout (the OpenPGP status lines of the pager) stands
// out; bold and the colours stay the terminal's own.
void OrvTerminal::paint_row(win::CellPainter& painter, int row) {
  constexpr uint16_t shown_bits = 0x40;
  bool plain = true;
  for (int c = 0; plain && c < buffer_->columns(); ++c)
    plain = (buffer_->cell_attribute(row, c) & shown_bits) == 0;
  if (plain) {
    painter.put(row, 0, buffer_->row_text(row), win::default_cell_attribute);
    return;
  }
  for (int c = 0; c < buffer_->columns(); ++c) {
    const std::string& glyph = buffer_->cell(row, c);
    if (glyph.empty()) continue;  // the right half of a wide character
    auto attribute = static_cast<win::CellAttribute>(
        win::default_cell_attribute | (buffer_->cell_attribute(row, c) & shown_bits));
    painter.put(row, c, glyph, attribute);
  }
}

void OrvTerminal::paint() {
  win::CellPainter painter = win::BeginPaint(hwnd_);
  if (painter.minimized()) {
    painter.draw_icon("ORVICON");
  } else {
    painter.clear();
    for (int row = 0; row < buffer_->rows(); ++row) paint_row(painter, row);
    painter.set_cursor(buffer_->cursor_row(), buffer_->cursor_column());
  }
  win::EndPaint(hwnd_, painter);
}

win::LRESULT OrvTerminal::on_message(win::UINT message, win::WPARAM wparam, win::LPARAM lparam) {
  switch (message) {
    case win::WM_CHAR:
      put_key(static_cast<int>(wparam));
      return 0;
    case win::WM_KEYDOWN:
      if (int scan = scan_code(static_cast<int>(wparam))) {
        slot_ = 0;
        pending_scan_ = scan;
        return 0;
      }
      break;
    case win::WM_COMMAND:
      // Command 100 acts as if the user had typed q.
      if (win::command_id(wparam) == 100) put_key('q');
      return 0;
    case win::WM_PAINT:
      paint();
      return 0;
    case win::WM_CLOSE:
      // The terminal is hidden, not destroyed: the folder box keeps it for the next command.
      hide();
      return 0;
  }
  return win::DefWindowProc(hwnd_, message, wparam, lparam);
}

}  // namespace orv
