#pragma once
// Turns what the terminal reports (bytes, and the special keys curses has already recognised)
// into key presses of the window system.
//
// Terminals send Alt+letter as ESC followed by the letter, and a lone Esc as ESC alone, so the
// decoder holds an ESC until the next input or until the caller reports that nothing followed
// within the escape delay (escape_delay_passed()). Escape sequences curses did not know
// (ESC [ ... and ESC O ...) are decoded here for the keys the window system uses; other
// sequences are dropped, and so is a mouse report (ESC [ M and three bytes) that reached us in
// pieces, rather than typing its bytes as text.

#include <vector>

#include "platform/win/win_types.h"

namespace platform::win::tty {

// Special keys, as the curses layer reports them (bytes are 0..255).
enum TtyKey : int {
  tty_key_first = 0x1000,
  tty_up = tty_key_first,
  tty_down,
  tty_left,
  tty_right,
  tty_home,
  tty_end,
  tty_page_up,
  tty_page_down,
  tty_insert,
  tty_delete,
  tty_backspace,
  tty_enter,
  tty_back_tab,
  tty_shift_left,
  tty_shift_right,
  tty_shift_home,
  tty_shift_end,
  tty_function_1 = 0x1100,  // tty_function_1 + n - 1 for Fn; F13..F24 are Shift+F1..F12
};

struct KeyEvent {
  int virtual_key = 0;     // VK_* or the upper-case letter / digit / the character itself
  int character = 0;       // what WM_CHAR carries, 0 when the key types nothing
  unsigned modifiers = 0;  // KEY_SHIFT | KEY_CONTROL | KEY_ALT

  bool operator==(const KeyEvent&) const = default;
};

class KeyDecoder {
 public:
  // One input: a byte 0..255 or a TtyKey. Returns the keys it completes (often one, none while
  // an escape sequence is open, two when an ESC turned out to stand alone).
  std::vector<KeyEvent> feed(int input);
  // Nothing followed within the escape delay: a held ESC is the Esc key.
  std::vector<KeyEvent> escape_delay_passed();
  // True while an ESC or an escape sequence waits for more input.
  bool pending() const { return state_ != State::ground; }

 private:
  enum class State { ground, escape, csi, ss3, mouse_report };
  std::vector<KeyEvent> finish_csi(int final_byte);
  std::vector<KeyEvent> finish_ss3(int final_byte);

  State state_ = State::ground;
  std::vector<int> parameters_;
  int current_parameter_ = -1;
  int mouse_bytes_left_ = 0;
};

// The key of a single input without any escape state (an Alt flag added when alt is set).
KeyEvent key_of_input(int input, bool alt);

}  // namespace platform::win::tty
