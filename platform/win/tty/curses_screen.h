#pragma once
// The terminal, through ncurses: setting it up and putting it back, copying the visible part of
// the desktop picture to it, and reading keys and mouse events without waiting.
// Only this unit includes the curses header.

#include <optional>
#include <vector>

#include "platform/win/tty/canvas.h"
#include "platform/win/tty/viewport.h"

namespace platform::win::tty {

// A press, or the second press of a double click when curses has put the two together.
enum class MouseKind { press, double_press, release, wheel_up, wheel_down };

struct MouseInput {
  int row = 0;  // screen cell
  int column = 0;
  MouseKind kind = MouseKind::press;
};

struct ScreenInput {
  int key = 0;  // a byte or a TtyKey; 0 with a mouse event
  std::optional<MouseInput> mouse;
};

class CursesScreen {
 public:
  CursesScreen() = default;
  ~CursesScreen();
  CursesScreen(const CursesScreen&) = delete;
  CursesScreen& operator=(const CursesScreen&) = delete;

  // Takes the terminal on standard input and output: no echo, keys one at a time (Ctrl-C and
  // Ctrl-Z arrive as keys), keypad and mouse reporting on. False when curses cannot use it.
  bool open();
  void close();
  bool is_open() const { return open_; }

  int rows() const;
  int columns() const;
  // The terminal changed size: reads its new size and tells curses.
  void update_size();

  // Shows the part of the picture at offset; the cursor at its cell when row >= 0.
  void draw(const Canvas& canvas, ViewOffset offset, const CellRect& cursor);
  // Everything typed so far; never waits longer than the escape delay.
  std::vector<ScreenInput> read_pending();

  // For a child in the foreground: leaves curses mode as the shell had the terminal. The next
  // reclaim() takes it back and the next draw() repaints every cell.
  void release();
  void reclaim();
  bool released() const { return released_; }

 private:
  bool open_ = false;
  bool released_ = false;
  bool colours_ = false;
  bool utf8_ = false;  // the terminal's locale is UTF-8: characters beyond ASCII are drawn
};

}  // namespace platform::win::tty
