#pragma once
// The presentation of the window system. The model (message_loop.h, window.h, dialog.h) keeps
// every window's state; a backend shows it and turns what the user does into input through the
// functions of user_input.h. Two backends exist: tty (ncurses, platform/win/tty/) and headless
// (draws nothing; input from a test driver or an ORV_SCRIPT file).
//
// All calls come from the program's one thread. The model calls the notifications after a change
// has been made; a backend reads the new state with find_window().

#include <chrono>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/win/win_types.h"

namespace platform::win {

using Clock = std::chrono::steady_clock;

class Backend {
 public:
  virtual ~Backend() = default;
  virtual std::string_view name() const = 0;

  // The model has nothing to deliver: wait for user input until the deadline (none: as long as
  // it takes) and deliver it through user_input.h. May return early, with or without input.
  virtual void wait_for_input(std::optional<Clock::time_point> deadline) = 0;

  virtual void window_created(HWND) {}
  virtual void window_destroyed(HWND) {}
  // Caption, visibility, enabled state, minimized state, size, icon, menu, focus.
  virtual void window_changed(HWND) {}
  // A control's text, check state, list lines or selection.
  virtual void control_changed(HWND /*dialog*/, HWND /*control*/) {}
  // The window's cell grid was painted (EndPaint).
  virtual void window_painted(HWND) {}

  // Handing the terminal to a child program that runs in the foreground is not part of this
  // interface: a terminal backend registers a platform::TerminalHandoff
  // (platform/process/terminal_handoff.h), which program start uses.
};

// The backend in use. Until one is set, the first use makes the one the environment asks for.
Backend& backend();
// Installs a backend (tests install headless explicitly); returns the previous one.
std::unique_ptr<Backend> set_backend(std::unique_ptr<Backend> backend);

// The choice between the backends, made in display_choice.cpp, the one unit that knows both
// (the model and the backends know only this interface).
// ORV_DISPLAY=tty|headless chooses; without it, tty when standard input and output are both
// terminals, else headless. "tty" without a terminal falls back to headless with a note on
// standard error. The headless backend reads ORV_SCRIPT.
std::unique_ptr<Backend> make_backend_from_environment();
// "tty" or "headless", by the rule above, without making anything.
std::string_view chosen_display();

}  // namespace platform::win
