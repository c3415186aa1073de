/*
 * Decoding is a state machine over single inputs: in the ground state an input goes straight
 * through key_of_input(), while an ESC opens a state that later inputs extend, finish or abandon.
 * The finish functions turn the final byte and the collected parameters into virtual keys. State
 * lasts between calls, so inputs must be fed in the order they arrived. When nothing follows in
 * time, the caller has to call escape_delay_passed(), or a held ESC stays unreported until the
 * next input.
 */
#include "platform/win/tty/key_decoder.h"

#include "platform/text/control_keys.h"

namespace platform::win::tty {

namespace {

constexpr int escape_byte = text::escape_key;

KeyEvent special(int vk, unsigned modifiers = 0) { return KeyEvent{vk, 0, modifiers}; }

// A key that neither has a code nor types anything (Alt with punctuation) is dropped.
std::vector<KeyEvent> typed(const KeyEvent& k) {
  if (k.virtual_key == 0 && k.character == 0) return {};
  return {k};
}

// n counts from 1, so 13 gives VK_F1 and 24 gives VK_F1 + 11, both with KEY_SHIFT.
KeyEvent function_key(int n) {
  // F13..F24 are what xterm-like terminals send for Shift+F1..F12.
  if (n > 12) return special(VK_F1 + n - 13, KEY_SHIFT);
  return special(VK_F1 + n - 1);
}

// xterm modifier parameter: 1 + (shift 1 | alt 2 | control 4).
unsigned modifiers_of_parameter(int p) {
  if (p < 2) return 0;
  // Taking off the 1 leaves plain bits: 6 becomes 5, which is shift plus control. Higher bits are
  // ignored.
  int bits = p - 1;
  unsigned m = 0;
  if (bits & 1) m |= KEY_SHIFT;
  if (bits & 2) m |= KEY_ALT;
  if (bits & 4) m |= KEY_CONTROL;
  return m;
}

}  // namespace

KeyEvent key_of_input(int input, bool alt) {
  KeyEvent k;
  // Function key codes also lie above tty_key_first, so they are tested first; the switch below
  // would drop them.
  if (input >= tty_function_1 && input < tty_function_1 + 24) {
    k = function_key(input - tty_function_1 + 1);
  } else if (input >= tty_key_first) {
    switch (input) {
      case tty_up:
        k = special(VK_UP);
        break;
      case tty_down:
        k = special(VK_DOWN);
        break;
      case tty_left:
        k = special(VK_LEFT);
        break;
      case tty_right:
        k = special(VK_RIGHT);
        break;
      case tty_home:
        k = special(VK_HOME);
        break;
      case tty_end:
        k = special(VK_END);
        break;
      case tty_page_up:
        k = special(VK_PRIOR);
        break;
      case tty_page_down:
        k = special(VK_NEXT);
        break;
      case tty_insert:
        k = special(VK_INSERT);
        break;
      case tty_delete:
        k = special(VK_DELETE);
        break;
      case tty_backspace:
        k = KeyEvent{VK_BACK, '\b', 0};
        break;
      case tty_enter:
        k = KeyEvent{VK_RETURN, '\r', 0};
        break;
      case tty_back_tab:
        k = special(VK_TAB, KEY_SHIFT);
        break;
      case tty_shift_left:
        k = special(VK_LEFT, KEY_SHIFT);
        break;
      case tty_shift_right:
        k = special(VK_RIGHT, KEY_SHIFT);
        break;
      case tty_shift_home:
        k = special(VK_HOME, KEY_SHIFT);
        break;
      case tty_shift_end:
        k = special(VK_END, KEY_SHIFT);
        break;
      default:
        return KeyEvent{};
    }
  } else if (input == '\t') {
    // Tab, Return, Backspace and Esc must be matched before the general rule for codes below 32,
    // which would turn Tab (9) into Ctrl+I.
    k = KeyEvent{VK_TAB, '\t', 0};
  } else if (input == '\r' || input == '\n') {
    k = KeyEvent{VK_RETURN, '\r', 0};
  } else if (input == '\b' || input == text::delete_key) {
    k = KeyEvent{VK_BACK, '\b', 0};
  } else if (input == escape_byte) {
    k = KeyEvent{VK_ESCAPE, escape_byte, 0};
  } else if (input == 0) {
    // Terminals send 0 for Ctrl+Space; the rule below would make it '@'.
    k = KeyEvent{VK_SPACE, 0, KEY_CONTROL};
  } else if (input < 32) {
    // Code 3 gives 'A' + 3 - 1 = 'C' with KEY_CONTROL, and the character stays 3.
    k = KeyEvent{'A' + input - 1, input, KEY_CONTROL};
  } else if (input >= 'a' && input <= 'z') {
    k = KeyEvent{input - 'a' + 'A', input, 0};
  } else if (input >= 'A' && input <= 'Z') {
    k = KeyEvent{input, input, KEY_SHIFT};
  } else if (input == ' ' || (input >= '0' && input <= '9')) {
    k = KeyEvent{input, input, 0};
  } else if (input < 256) {
    // Punctuation has no key code of its own here: its character codes would read as
    // VK_DELETE ('.'), VK_LEFT ('%') and the like.
    k = KeyEvent{0, input, 0};
  } else {
    return KeyEvent{};
  }
  if (alt) {
    k.modifiers |= KEY_ALT;
    // Alt chords type nothing: an Alt+letter in an edit is a mnemonic, not a letter.
    k.character = 0;
  }
  return k;
}

std::vector<KeyEvent> KeyDecoder::feed(int input) {
  switch (state_) {
    case State::ground:
      if (input == escape_byte) {
        state_ = State::escape;
        return {};
      }
      break;
    case State::escape:
      if (input == '[') {
        state_ = State::csi;
        parameters_.clear();
        current_parameter_ = -1;
        return {};
      }
      if (input == 'O') {
        state_ = State::ss3;
        return {};
      }
      // Any input but ESC, '[' or 'O' ends the wait as an Alt chord: ESC then 'x' gives 'X' with
      // KEY_ALT and no character.
      state_ = State::ground;
      if (input == escape_byte) {
        // ESC ESC: the first was a lone Esc, the second may start something new.
        state_ = State::escape;
        return {key_of_input(escape_byte, false)};
      }
      return typed(key_of_input(input, true));
    case State::csi:
      if (input >= '0' && input <= '9') {
        // -1 means no digit seen yet, which keeps an absent parameter apart from a 0. '1' then '5'
        // builds 15, and the cap keeps a long run of digits from overflowing.
        current_parameter_ = (current_parameter_ < 0 ? 0 : current_parameter_ * 10) + (input - '0');
        if (current_parameter_ > 9999) current_parameter_ = 9999;
        return {};
      }
      if (input == ';') {
        // An empty parameter is stored as 0 to keep positions: ";5" still leaves the 5 at index 1,
        // where finish_csi() looks for modifiers.
        parameters_.push_back(current_parameter_ < 0 ? 0 : current_parameter_);
        current_parameter_ = -1;
        return {};
      }
      // Only a bare 'M' starts a mouse report; after parameters it is an ordinary final byte,
      // which finish_csi() drops.
      if (input == 'M' && parameters_.empty() && current_parameter_ < 0) {
        state_ = State::mouse_report;
        mouse_bytes_left_ = 3;
        return {};
      }
      // The last parameter has no ';' behind it, so it is stored here, before finish_csi() reads
      // the list.
      if (current_parameter_ >= 0) parameters_.push_back(current_parameter_);
      state_ = State::ground;
      if (input >= 0x40 && input <= 0x7e) return finish_csi(input);
      // A special key in the middle of a sequence: the sequence is lost, the key is not.
      return typed(key_of_input(input, false));
    case State::ss3:
      state_ = State::ground;
      return finish_ss3(input);
    case State::mouse_report:
      // The three bytes are swallowed whatever their value, even an ESC, and the third returns to
      // ground.
      if (--mouse_bytes_left_ == 0) state_ = State::ground;
      return {};
  }
  return typed(key_of_input(input, false));
}

std::vector<KeyEvent> KeyDecoder::escape_delay_passed() {
  State was = state_;
  // Reset before the switch, so that whatever was pending, the next input starts afresh. Old
  // parameters can stay, as feed() clears them on the next ESC [.
  state_ = State::ground;
  switch (was) {
    case State::ground:
      return {};
    case State::escape:
      return {key_of_input(escape_byte, false)};
    // ESC [ or ESC O with nothing after it was Alt+[ or Alt+O typed by a person.
    case State::csi:
      // Once a digit or ';' has arrived it is a cut-off sequence rather than a typed chord, and it
      // is dropped.
      if (parameters_.empty() && current_parameter_ < 0) return typed(key_of_input('[', true));
      return {};
    case State::ss3:
      return typed(key_of_input('O', true));
    case State::mouse_report:
      return {};
  }
  return {};
}

std::vector<KeyEvent> KeyDecoder::finish_csi(int final_byte) {
  int first = parameters_.empty() ? 0 : parameters_[0];
  // Modifiers are the second parameter: ESC [ 1 ; 5 C gives {1, 5}, so VK_RIGHT with KEY_CONTROL.
  unsigned modifiers = parameters_.size() >= 2 ? modifiers_of_parameter(parameters_[1]) : 0;
  auto with = [&](int vk) { return std::vector<KeyEvent>{special(vk, modifiers)}; };
  switch (final_byte) {
    case 'A':
      return with(VK_UP);
    case 'B':
      return with(VK_DOWN);
    case 'C':
      return with(VK_RIGHT);
    case 'D':
      return with(VK_LEFT);
    case 'H':
      return with(VK_HOME);
    case 'F':
      return with(VK_END);
    case 'Z':
      return {special(VK_TAB, KEY_SHIFT)};
    case 'P':
      return with(VK_F1);
    case 'Q':
      return with(VK_F1 + 1);
    case 'R':
      return with(VK_F1 + 2);
    case 'S':
      return with(VK_F1 + 3);
    case '~':
      switch (first) {
        case 1:
        case 7:
          return with(VK_HOME);
        case 2:
          return with(VK_INSERT);
        case 3:
          return with(VK_DELETE);
        case 4:
        case 8:
          return with(VK_END);
        case 5:
          return with(VK_PRIOR);
        case 6:
          return with(VK_NEXT);
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
          // The numbering skips 16 and 22, hence three runs with their own offsets: 15 gives VK_F1
          // + 4, 17 gives VK_F1 + 5 and 24 gives VK_F1 + 11.
          return with(VK_F1 + first - 11);
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
          return with(VK_F1 + 5 + first - 17);
        case 23:
        case 24:
          return with(VK_F1 + 10 + first - 23);
        default:
          return {};
      }
    default:
      return {};
  }
}

std::vector<KeyEvent> KeyDecoder::finish_ss3(int final_byte) {
  switch (final_byte) {
    case 'A':
      return {special(VK_UP)};
    case 'B':
      return {special(VK_DOWN)};
    case 'C':
      return {special(VK_RIGHT)};
    case 'D':
      return {special(VK_LEFT)};
    case 'H':
      return {special(VK_HOME)};
    case 'F':
      return {special(VK_END)};
    case 'M':
      // The keypad's Enter in application mode; it carries '\r' so that it acts like the main one.
      return {KeyEvent{VK_RETURN, '\r', 0}};
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      // The four letters are consecutive, so 'R' gives VK_F1 + 2.
      return {special(VK_F1 + final_byte - 'P')};
    default:
      return {};
  }
}

}  // namespace platform::win::tty
