#pragma once
// Where the screen primitives send their characters and get their keys from: the current
// terminal window. Without one, output is dropped and every key read gives -1.

namespace orv {

class TerminalPort {
 public:
  virtual ~TerminalPort() = default;
  virtual void put_char(char c) = 0;
  virtual void request_repaint() = 0;
  // One key; runs the window's message loop until one arrives; -1 once the loop has ended.
  virtual int read_key() = 0;
  // Takes one message when no key is waiting; true when a key is now waiting.
  virtual bool key_waiting() = 0;
  // Whether a key can be read at once, without waiting: tells the rest of a special key's
  // sequence, typed whole, from an Esc typed alone. A port that cannot tell says yes.
  virtual bool key_ready() { return true; }
  // Cell-by-cell repaint while line input echoes; returns the previous setting.
  virtual bool set_echo(bool on) = 0;
};

// The port in use; null when there is no terminal window.
TerminalPort* terminal_port();
// Makes `port` current and returns the previous one.
TerminalPort* set_terminal_port(TerminalPort* port);

}  // namespace orv
