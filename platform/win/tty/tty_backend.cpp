#include "platform/win/tty/tty_backend.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <deque>
#include <map>
#include <optional>

#include "platform/process/child_exit_notifier.h"
#include "platform/process/terminal_handoff.h"
#include "platform/win/dialog.h"
#include "platform/win/message_loop.h"
#include "platform/win/tty/click_tracker.h"
#include "platform/win/tty/control_painter.h"
#include "platform/win/tty/curses_screen.h"
#include "platform/win/tty/desktop_painter.h"
#include "platform/win/tty/key_decoder.h"
#include "platform/win/tty/menu_popup.h"
#include "platform/win/tty/mnemonic.h"
#include "platform/win/tty/viewport.h"
#include "platform/win/tty/window_source.h"
#include "platform/win/user_input.h"
#include "platform/win/window.h"

namespace platform::win::tty {

namespace {

// Wait this long after a lone ESC before it counts as the Esc key.
constexpr int escape_wait_ms = 30;
constexpr int wheel_lines = 3;
constexpr int list_sideways_step = 8;

int g_winch_pipe[2] = {-1, -1};
termios g_saved_termios;
bool g_have_saved_termios = false;

void on_winch(int) {
  int saved = errno;
  char byte = 1;
  if (g_winch_pipe[1] >= 0) (void)!write(g_winch_pipe[1], &byte, 1);
  errno = saved;
}

// Killed from outside: give the user back a terminal that echoes and edits lines.
void on_fatal_signal(int sig) {
  if (g_have_saved_termios) tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_termios);
  signal(sig, SIG_DFL);
  raise(sig);
}

bool make_pipe(int fds[2]) {
  if (pipe(fds) != 0) return false;
  for (int i = 0; i < 2; ++i) {
    fcntl(fds[i], F_SETFL, fcntl(fds[i], F_GETFL) | O_NONBLOCK);
    fcntl(fds[i], F_SETFD, FD_CLOEXEC);
  }
  return true;
}

void drain(int fd) {
  char buffer[64];
  while (read(fd, buffer, sizeof buffer) > 0) {
  }
}

class TtyBackend : public Backend, public platform::TerminalHandoff {
 public:
  ~TtyBackend() override;
  bool start();

  std::string_view name() const override { return "tty"; }
  void wait_for_input(std::optional<Clock::time_point> deadline) override;
  void window_created(HWND) override { dirty_ = true; }
  void window_destroyed(HWND hwnd) override {
    list_left_.erase(hwnd);
    dirty_ = true;
  }
  void window_changed(HWND) override { dirty_ = true; }
  void control_changed(HWND, HWND) override { dirty_ = true; }
  void window_painted(HWND) override { dirty_ = true; }

  void release_terminal() override;
  void reclaim_terminal() override;

 private:
  void redraw();
  void redraw_unless_typing_ahead();
  struct InputEvent {
    std::optional<KeyEvent> key;
    std::optional<MouseInput> mouse;
  };
  void handle_input(const InputEvent& input);
  void handle_key(const KeyEvent& key);
  void handle_mouse(const MouseInput& mouse);
  bool window_system_key(const KeyEvent& key, HWND target);
  bool move_list_sideways(const KeyEvent& key, HWND target);
  void open_system_menu(HWND hwnd);
  void open_menu_bar(HWND hwnd, int item);
  void finish_menu(const MenuOutcome& outcome);
  void next_window();
  void click_control_at(const HitRegion& hit, bool is_double);

  CursesScreen screen_;
  KeyDecoder decoder_;
  std::deque<InputEvent> typed_ahead_;
  ModelWindowSource source_;
  ClickTracker clicks_;
  DesktopPicture picture_;
  ViewOffset view_;
  HWND view_window_ = 0;  // the window the view followed last
  std::optional<MenuPopup> menu_;
  // Lists moved sideways with Left and Right, by control; the model keeps no such offset.
  std::map<HWND, int> list_left_;
  bool dirty_ = true;
  Clock::time_point last_redraw_{};
  bool terminal_gone_ = false;
  struct sigaction old_winch_ {};
};

TtyBackend::~TtyBackend() {
  if (platform::terminal_handoff() == this) platform::set_terminal_handoff(nullptr);
  screen_.close();
  sigaction(SIGWINCH, &old_winch_, nullptr);
  for (int& fd : g_winch_pipe) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

bool TtyBackend::start() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return false;
  if (tcgetattr(STDIN_FILENO, &g_saved_termios) == 0) g_have_saved_termios = true;
  if (!make_pipe(g_winch_pipe)) return false;
  // Our own SIGWINCH handler, set before curses starts so that curses leaves it alone: poll()
  // then wakes on the pipe, where a signal alone could slip in before the wait begins.
  struct sigaction sa {};
  sa.sa_handler = on_winch;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &sa, &old_winch_);
  if (!screen_.open()) return false;
  for (int sig : {SIGTERM, SIGHUP}) {
    struct sigaction current {};
    sigaction(sig, nullptr, &current);
    if (current.sa_handler == SIG_DFL) signal(sig, on_fatal_signal);
  }
  platform::set_terminal_handoff(this);
  set_screen_size(screen_.rows(), screen_.columns());
  return true;
}

void TtyBackend::release_terminal() {
  menu_.reset();
  screen_.release();
}

void TtyBackend::reclaim_terminal() {
  screen_.reclaim();
  dirty_ = true;
  redraw();
}

void TtyBackend::redraw() {
  if (screen_.released()) return;
  int rows = screen_.rows();
  int columns = screen_.columns();
  if (menu_ && !IsWindow(menu_->window)) menu_.reset();
  picture_ = paint_desktop(source_, rows, columns, menu_ ? &*menu_ : nullptr, &list_left_);
  // A window that comes to the front is shown from its top-left corner.
  if (picture_.focus_window != view_window_) {
    view_window_ = picture_.focus_window;
    view_ = ViewOffset{picture_.target.window.row, picture_.target.window.column};
  }
  view_ = follow(view_, rows, columns, picture_.canvas.rows(), picture_.canvas.columns(),
                 picture_.target);
  screen_.draw(picture_.canvas, view_, picture_.cursor);
  dirty_ = false;
  last_redraw_ = Clock::now();
}

// While keys typed ahead wait for the same window, painting between them shows nothing a
// person could read: a burst of 2,000 'j' would paint the screen 2,000 times. So paint when the
// input is used up, when the keyboard moves to another window (its keys need that window's
// places), for a mouse event (it needs the picture's hit regions), and at least every
// tenth of a second, so that a long burst still shows its progress.
void TtyBackend::redraw_unless_typing_ahead() {
  if (!dirty_) return;
  constexpr auto progress_period = std::chrono::milliseconds(100);
  bool keys_wait = !typed_ahead_.empty() && typed_ahead_.front().key && !menu_;
  if (keys_wait && keyboard_window(source_) == picture_.focus_window &&
      Clock::now() - last_redraw_ < progress_period) {
    return;
  }
  redraw();
}

void TtyBackend::wait_for_input(std::optional<Clock::time_point> deadline) {
  redraw_unless_typing_ahead();
  bool released = screen_.released();
  // Typed ahead: one key per call, so that each goes to the window that has the keyboard once
  // the program has dealt with the key before (a key that opens a dialog, then the dialog's).
  if (!released && !typed_ahead_.empty()) {
    handle_input(typed_ahead_.front());
    typed_ahead_.pop_front();
    redraw_unless_typing_ahead();
    return;
  }
  int timeout_ms = -1;
  if (deadline) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
    timeout_ms = static_cast<int>(std::clamp<long long>(left, 0, 24 * 3600 * 1000LL));
  }
  if (decoder_.pending() && !released) {
    timeout_ms = timeout_ms < 0 ? escape_wait_ms : std::min(timeout_ms, escape_wait_ms);
  }
  pollfd fds[3];
  int n = 0;
  int stdin_at = -1, winch_at = -1, child_at = -1;
  // While a child has the terminal this program is in the background: reading it would stop us.
  if (!released && !terminal_gone_) {
    stdin_at = n;
    fds[n++] = pollfd{STDIN_FILENO, POLLIN, 0};
  }
  winch_at = n;
  fds[n++] = pollfd{g_winch_pipe[0], POLLIN, 0};
  int child_fd = platform::child_exit_fd();
  if (child_fd >= 0) {
    child_at = n;
    fds[n++] = pollfd{child_fd, POLLIN, 0};
  }
  int ready = poll(fds, n, timeout_ms);
  if (ready < 0) return;  // a signal: the caller looks again
  if (ready == 0) {
    if (decoder_.pending() && !released) {
      for (const KeyEvent& k : decoder_.escape_delay_passed())
        typed_ahead_.push_back(InputEvent{k, {}});
    }
  }
  if (ready > 0 && (fds[winch_at].revents & POLLIN)) {
    drain(g_winch_pipe[0]);
    screen_.update_size();
    set_screen_size(screen_.rows(), screen_.columns());
    dirty_ = true;
  }
  if (ready > 0 && child_at >= 0 && (fds[child_at].revents & POLLIN)) {
    // A message wakes the waiting loop (GetMessage returns only with one), so that its task
    // check runs now, not at its next timer tick; it takes the terminal back if it was the last.
    if (platform::drain_child_exit_fd()) PostMessage(0, WM_NULL, 0, 0);
  }
  if (ready > 0 && stdin_at >= 0 && (fds[stdin_at].revents & POLLIN)) {
    for (const ScreenInput& in : screen_.read_pending()) {
      if (in.mouse) {
        typed_ahead_.push_back(InputEvent{{}, in.mouse});
      } else {
        for (const KeyEvent& k : decoder_.feed(in.key)) typed_ahead_.push_back(InputEvent{k, {}});
      }
    }
  }
  if (ready > 0 && stdin_at >= 0 && (fds[stdin_at].revents & (POLLHUP | POLLERR | POLLNVAL))) {
    // The terminal hung up (it may still report POLLIN, for the end of input): nothing more
    // will come from it, and polling it again would spin. A program that was in the
    // background of its terminal got no SIGHUP of its own, so it gets one now.
    terminal_gone_ = true;
    raise(SIGHUP);  // returns when the program ignores or handles it (nohup vantd goes on)
  }
  if (!typed_ahead_.empty()) {
    handle_input(typed_ahead_.front());
    typed_ahead_.pop_front();
  }
  redraw_unless_typing_ahead();
}

void TtyBackend::handle_input(const InputEvent& input) {
  if (input.key) handle_key(*input.key);
  if (input.mouse) handle_mouse(*input.mouse);
}

void TtyBackend::handle_key(const KeyEvent& key) {
  dirty_ = true;
  if (menu_) {
    finish_menu(menu_key(*menu_, key));
    return;
  }
  HWND target = picture_.focus_window;
  if (window_system_key(key, target)) return;
  if (move_list_sideways(key, target)) return;
  if (target) press_key(target, key.virtual_key, key.character, key.modifiers);
}

// Keys of the window system itself rather than of the window. True when used.
bool TtyBackend::window_system_key(const KeyEvent& key, HWND target) {
  HWND active = GetActiveWindow();
  // With every window minimized, the keys are for an icon: the active one, else the first.
  const Window* icon = nullptr;
  if (!target) {
    const Window* w = find_window(active);
    if (w && w->minimized && w->visible) {
      icon = w;
    } else {
      for (const HitRegion& hit : picture_.hits) {
        if (hit.kind == HitKind::icon) {
          icon = find_window(hit.window);
          break;
        }
      }
    }
    if (icon) active = icon->hwnd;
  }
  if (key.virtual_key == VK_F1 + 5 && key.modifiers == 0) {
    next_window();
    return true;
  }
  if (key.virtual_key == VK_F1 + 9 && key.modifiers == 0 && target) {
    open_menu_bar(target, -1);
    return true;
  }
  if (key.virtual_key == VK_SPACE && key.modifiers == KEY_ALT) {
    if (target || icon) open_system_menu(target ? target : active);
    return true;
  }
  if (icon && key.virtual_key == VK_RETURN && key.modifiers == 0) {
    choose_system_menu_item(icon->hwnd, SC_RESTORE);
    return true;
  }
  if (target && (key.modifiers & KEY_ALT) && !(key.modifiers & KEY_CONTROL)) {
    // Alt+letter of a frame window's menu bar (dialogs keep Alt+letter for their controls).
    const Window* w = find_window(target);
    int letter = key.virtual_key;
    if (w && w->kind == WindowKind::frame && letter > 0 && letter < 128 && std::isalnum(letter)) {
      char wanted = static_cast<char>(std::tolower(letter));
      for (int i = 0; i < static_cast<int>(w->menu.items.size()); ++i) {
        if (mnemonic_letter(w->menu.items[i].text) == wanted) {
          open_menu_bar(target, i);
          return true;
        }
      }
    }
  }
  return false;
}

// Left and Right in a list whose lines are wider than it show the rest of them, as its
// horizontal scroll bar would. True when used.
bool TtyBackend::move_list_sideways(const KeyEvent& key, HWND target) {
  if (key.modifiers != 0 || (key.virtual_key != VK_LEFT && key.virtual_key != VK_RIGHT)) {
    return false;
  }
  const Window* dialog = find_window(target);
  const Window* list = dialog ? find_window(dialog->focus) : nullptr;
  if (!list || list->control != ControlKind::list_box) return false;
  int limit = list_left_limit(*list);
  if (limit == 0) return false;
  int& left = list_left_[list->hwnd];
  left = std::clamp(left + (key.virtual_key == VK_LEFT ? -list_sideways_step : list_sideways_step),
                    0, limit);
  return true;
}

void TtyBackend::open_system_menu(HWND hwnd) {
  const Window* w = find_window(hwnd);
  if (!w || w->system_menu.items.empty()) return;
  int row = 0, column = 0;
  auto place = picture_.places.find(hwnd);
  if (place != picture_.places.end()) {
    row = place->second.caption.row + 1;
    column = place->second.caption.column + (place->second.framed ? 1 : 0);
  } else {
    for (const HitRegion& hit : picture_.hits) {
      if (hit.kind == HitKind::icon && hit.window == hwnd) {
        row = std::max(0, hit.rect.row - static_cast<int>(w->system_menu.items.size()) - 2);
        column = hit.rect.column;
      }
    }
  }
  menu_ = open_menu(hwnd, true, w->system_menu.items, row, column);
}

void TtyBackend::open_menu_bar(HWND hwnd, int item) {
  const Window* w = find_window(hwnd);
  if (!w || w->menu.items.empty()) return;
  auto place = picture_.places.find(hwnd);
  int row = 0, column = 0;
  if (place != picture_.places.end()) {
    row = place->second.caption.row + 2;
    column = place->second.outer.column;
  }
  if (item < 0) {
    menu_ = open_menu(hwnd, false, w->menu.items, row, column);
    return;
  }
  const MenuItem& chosen = w->menu.items[item];
  if (chosen.items.empty()) {
    if (!chosen.grayed && !chosen.separator) choose_menu_item(hwnd, chosen.id);
    return;
  }
  for (const HitRegion& hit : picture_.hits) {
    if (hit.kind == HitKind::menu_bar && hit.window == hwnd && hit.index == item) {
      column = std::max(0, hit.rect.column - 1);
    }
  }
  menu_ = open_menu(hwnd, false, chosen.items, row, column);
}

void TtyBackend::finish_menu(const MenuOutcome& outcome) {
  if (outcome.action == MenuAction::none) return;
  MenuPopup menu = *menu_;
  menu_.reset();
  if (outcome.action != MenuAction::choose) return;
  if (menu.system) {
    choose_system_menu_item(menu.window, outcome.id);
  } else {
    choose_menu_item(menu.window, outcome.id);
  }
}

void TtyBackend::next_window() {
  std::vector<HWND> shown;
  for (HWND h : top_level_windows()) {
    const Window* w = find_window(h);
    if (w && w->visible && w->enabled) shown.push_back(h);
  }
  if (shown.empty()) return;
  auto at = std::find(shown.begin(), shown.end(), GetActiveWindow());
  HWND next = at == shown.end() || at + 1 == shown.end() ? shown.front() : *(at + 1);
  activate_window(next);
}

void TtyBackend::handle_mouse(const MouseInput& mouse) {
  dirty_ = true;
  int row = mouse.row + view_.row;
  int column = mouse.column + view_.column;
  std::optional<HitRegion> hit = hit_test(picture_.hits, row, column);
  if (mouse.kind == MouseKind::release) return;
  if (mouse.kind == MouseKind::wheel_up || mouse.kind == MouseKind::wheel_down) {
    if (hit && (hit->kind == HitKind::list_line || hit->kind == HitKind::control)) {
      const Window* c = find_window(hit->control);
      if (c && c->control == ControlKind::list_box) {
        int step = mouse.kind == MouseKind::wheel_up ? -wheel_lines : wheel_lines;
        scroll_list(hit->window, c->id, std::max(0, c->top_line + step));
      }
    }
    return;
  }
  bool is_double = clicks_.press(row, column, ClickTracker::Clock::now()) ||
                   mouse.kind == MouseKind::double_press;
  if (menu_) {
    if (hit && hit->kind == HitKind::menu_item) {
      finish_menu(menu_click(*menu_, hit->index));
      return;
    }
    // A click beside the menu closes it and is used up; but the first click of a double click
    // on an icon opened that menu, and the second restores the window.
    menu_.reset();
    if (!(is_double && hit && hit->kind == HitKind::icon)) return;
  }
  if (!hit) return;
  if (hit->kind != HitKind::icon && hit->window != GetActiveWindow()) activate_window(hit->window);
  switch (hit->kind) {
    case HitKind::window:
      break;
    case HitKind::caption:
      // The "[-]" box at the caption's left opens the system menu.
      if (hit->index == 0 && column - hit->rect.column < 4) open_system_menu(hit->window);
      break;
    case HitKind::menu_bar:
      open_menu_bar(hit->window, hit->index);
      break;
    case HitKind::icon:
      if (is_double) {
        choose_system_menu_item(hit->window, SC_RESTORE);
      } else {
        activate_window(hit->window);
        open_system_menu(hit->window);
      }
      break;
    case HitKind::menu_item:
      break;
    case HitKind::control:
    case HitKind::list_line:
      click_control_at(*hit, is_double);
      break;
  }
}

void TtyBackend::click_control_at(const HitRegion& hit, bool is_double) {
  const Window* c = find_window(hit.control);
  if (!c || !c->enabled) return;
  switch (c->control) {
    case ControlKind::push_button:
    case ControlKind::check_box:
    case ControlKind::radio_button:
      focus_control(hit.window, c->id);
      click_control(hit.window, c->id);
      break;
    case ControlKind::edit:
      focus_control(hit.window, c->id);
      break;
    case ControlKind::list_box:
      focus_control(hit.window, c->id);
      if (hit.kind == HitKind::list_line) {
        if (is_double) {
          double_click_list_line(hit.window, c->id, hit.index);
        } else {
          select_list_line(hit.window, c->id, hit.index);
        }
      }
      break;
    default:
      break;
  }
}

}  // namespace

std::unique_ptr<Backend> make_tty_backend() {
  auto backend = std::make_unique<TtyBackend>();
  if (!backend->start()) return nullptr;
  return backend;
}

}  // namespace platform::win::tty
