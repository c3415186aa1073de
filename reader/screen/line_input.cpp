#include "reader/screen/line_input.h"

#include "platform/text/utf8.h"
#include "reader/screen/terminal_port.h"
#include "reader/screen/text_screen.h"

namespace orv {

namespace {

// Turns the port's echo on for the length of a call and puts the earlier setting back on whichever
// return is taken. A null port is left alone.
class EchoOn {
 public:
  explicit EchoOn(TerminalPort* port) : port_(port) {
    if (port_) previous_ = port_->set_echo(true);
  }
  ~EchoOn() {
    if (port_) port_->set_echo(previous_);
  }

 private:
  TerminalPort* port_;
  bool previous_ = false;
};

// Bypasses read_key, so the 0 that leads a special key arrives unchanged and aborts the line.
int next_key(TerminalPort* port) { return port ? port->read_key() : -1; }

void rub_out(TextScreen& screen, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    screen.write_char('\b');
    screen.write_char(' ');
    screen.write_char('\b');
  }
}

// Bytes of a UTF-8 sequence that starts with `lead`; 0 for a byte that starts none.
size_t sequence_length(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Where the last character of the buffer starts.
size_t last_character(const std::string& buffer) {
  size_t at = buffer.size();
  if (at == 0) return 0;
  --at;
  while (at > 0 && (static_cast<unsigned char>(buffer[at]) & 0xC0) == 0x80) --at;
  return at;
}

// Where Ctrl-W erases back to: a trailing '/' alone, else the spaces and the word before them
// (a word ends at a space, a tab or a '/').
size_t word_start(const std::string& buffer) {
  size_t keep = buffer.size();
  if (keep > 0 && buffer[keep - 1] == '/') return keep - 1;
  while (keep > 0 && buffer[keep - 1] == ' ') --keep;
  while (keep > 0 && buffer[keep - 1] != ' ' && buffer[keep - 1] != '\t' && buffer[keep - 1] != '/')
    --keep;
  return keep;
}

// One byte of a UTF-8 character typed a byte at a time, `still_to_come` counting the bytes the
// character still lacks: the character is echoed once it is whole, a character cut short by a
// new one is dropped, and a byte that fits no character rings. False for a byte rung and
// dropped at once.
bool take_utf8_byte(TextScreen& screen, std::string& buffer, size_t& still_to_come,
                    unsigned char byte) {
  bool continues = (byte & 0xC0) == 0x80;
  if (continues ? still_to_come == 0 : sequence_length(byte) == 0) {
    screen.write_char('\a');
    return false;
  }
  if (!continues && still_to_come > 0) buffer.resize(last_character(buffer));  // cut short
  buffer += char(byte);
  still_to_come = continues ? still_to_come - 1 : sequence_length(byte) - 1;
  if (still_to_come == 0) {
    size_t start = last_character(buffer);
    if (platform::text::decode_at(buffer, start).valid) {
      screen.write_text(std::string_view(buffer).substr(start));
    } else {
      buffer.resize(start);
      screen.write_char('\a');
    }
  }
  return true;
}

}  // namespace

int TextScreen::line_input(std::string& buffer, int row, int column, bool append_current,
                           bool hidden) {
  const int erase = state.erase_char;
  const int kill = state.kill_char;
  buffer.resize(platform::text::prefix_characters(buffer, line_input_limit));
  if (!hidden) {
    put_line(row, column, buffer);
    clear_to_eol();
  }
  if (!append_current) move_cursor(row, column);

  EchoOn echo(port);
  std::string original = buffer;
  bool first = true;
  size_t still_to_come = 0;  // bytes of a typed UTF-8 character not yet arrived
  for (;;) {
    int key = next_key(port);
    if (key == ctrl('D') || key == -1) {
      buffer = original;
      return 1;
    }
    // Esc and Ctrl-C leave a prompt as on any Linux terminal, like the 0 of a special key.
    if (key == escape_key || key == ctrl('C')) {
      buffer.clear();
      return -1;
    }
    if (first) {
      first = false;
      if (key == '\n' || key == '\r') return 0;
      if (!append_current) {
        clear_to_eol();
        buffer.clear();
      }
    }
    if (key == 0) {
      buffer.clear();
      return -1;
    }
    if (key == '\n' || key == '\r') return 0;
    if (!hidden && key >= 0x80 && key < 256) {
      if (take_utf8_byte(*this, buffer, still_to_come, static_cast<unsigned char>(key)) &&
          still_to_come == 0 && platform::text::count_characters(buffer) >= line_input_limit)
        return 0;
      continue;
    }
    if (still_to_come > 0) {
      buffer.resize(last_character(buffer));  // a character that never finished
      still_to_come = 0;
    }
    bool quoted = !buffer.empty() && buffer.back() == '\\' && (key == erase || key == kill);
    if (quoted) {
      buffer.back() = char(key);
      if (!hidden) {
        write_char('\b');
        write_char(key);
      }
    } else if (key == erase) {
      if (!buffer.empty()) {
        size_t start = hidden ? buffer.size() - 1 : last_character(buffer);
        int width = platform::text::text_width(std::string_view(buffer).substr(start));
        buffer.resize(start);
        if (!hidden) rub_out(*this, size_t(width));
      }
    } else if (key == ctrl('W') && !hidden) {
      size_t keep = word_start(buffer);
      rub_out(*this, size_t(platform::text::text_width(std::string_view(buffer).substr(keep))));
      buffer.resize(keep);
    } else if (key == ctrl('R') && !hidden) {
      put_line(row, column, buffer);
      clear_to_eol();
    } else if (key == kill) {
      if (!hidden) {
        move_cursor(row, column);
        clear_to_eol();
      }
      buffer.clear();
    } else if ((key >= 0x20 && key <= 0x7E) || (hidden && key > 0 && key < 256)) {
      buffer += char(key);
      write_char(hidden ? '#' : key);
    } else {
      write_char('\a');
    }
    if (platform::text::count_characters(buffer) >= line_input_limit) return 0;
  }
}

}  // namespace orv
