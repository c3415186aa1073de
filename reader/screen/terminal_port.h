#pragma once
// Where a text screen sends its characters and gets its keys from: a terminal window. A screen
// without one drops its output, and every key read gives -1.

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

}  // namespace orv
