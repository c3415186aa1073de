#include "reader/screen/line_input.h"

#include "reader/screen/screen.h"
#include "reader/screen/terminal_port.h"

namespace orv {

namespace {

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

int next_key(TerminalPort* port) { return port ? port->read_key() : -1; }

void rub_out(size_t count) {
  for (size_t i = 0; i < count; ++i) {
    write_char('\b');
    write_char(' ');
    write_char('\b');
  }
}

}  // namespace

int line_input(std::string& buffer, int row, int column, bool append_current, bool hidden) {
  const int erase = screen_state.erase_char;
  const int kill = screen_state.kill_char;
  if (buffer.size() > line_input_limit) buffer.resize(line_input_limit);
  if (!hidden) {
    put_line(row, column, buffer);
    clear_to_eol();
  }
  if (!append_current) move_cursor(row, column);

  TerminalPort* port = terminal_port();
  EchoOn echo(port);
  std::string original = buffer;
  bool first = true;
  for (;;) {
    int key = next_key(port);
    if (key == 4 || key == -1) {
      buffer = original;
      return 1;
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
    bool quoted = !buffer.empty() && buffer.back() == '\\' && (key == erase || key == kill);
    if (quoted) {
      buffer.back() = char(key);
      if (!hidden) {
        write_char('\b');
        write_char(key);
      }
    } else if (key == erase) {
      if (!buffer.empty()) {
        buffer.pop_back();
        if (!hidden) rub_out(1);
      }
    } else if (key == 23 && !hidden) {  // Ctrl-W
      size_t keep = buffer.size();
      if (keep > 0 && buffer[keep - 1] == '/') {
        --keep;
      } else {
        while (keep > 0 && buffer[keep - 1] == ' ') --keep;
        while (keep > 0 && buffer[keep - 1] != ' ' && buffer[keep - 1] != '\t' &&
               buffer[keep - 1] != '/')
          --keep;
      }
      rub_out(buffer.size() - keep);
      buffer.resize(keep);
    } else if (key == 18 && !hidden) {  // Ctrl-R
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
      write_char(7);
    }
    if (buffer.size() >= line_input_limit) return 0;
  }
}

}  // namespace orv
