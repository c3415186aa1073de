/*
 * Holds one process-wide pointer to the current terminal; the setter hands back the old one so
 * that a caller can restore it.
 */
#include "reader/screen/terminal_port.h"

namespace orv {

namespace {
TerminalPort* current_port = nullptr;
}

TerminalPort* terminal_port() { return current_port; }

TerminalPort* set_terminal_port(TerminalPort* port) {
  TerminalPort* previous = current_port;
  current_port = port;
  return previous;
}

}  // namespace orv
