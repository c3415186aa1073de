#pragma once
// How a program start hands the terminal to a child and gets it back.
//
// The terminal backend registers itself here. A start that gives the child the terminal calls
// release_terminal() first (only when no such child is running yet); the task checks (IsTask,
// TaskFirst, TaskNext) call reclaim_terminal() once the last such child has ended, after the
// program is the terminal's foreground process group again. Between the two calls the program
// runs in the background of its terminal: it must neither read the terminal nor change its
// modes, or the terminal driver stops it.

namespace platform {

class TerminalHandoff {
 public:
  virtual ~TerminalHandoff() = default;
  // Put the terminal back as the user's shell had it (leave curses mode); keep the screen state.
  virtual void release_terminal() = 0;
  // Take the terminal again and redraw everything.
  virtual void reclaim_terminal() = 0;
};

// Null removes the hand-off: children then share the terminal with the program, untouched.
void set_terminal_handoff(TerminalHandoff* handoff);
TerminalHandoff* terminal_handoff();

}  // namespace platform
