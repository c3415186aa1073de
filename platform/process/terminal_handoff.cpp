/*
 * Holds the one process-wide hand-off pointer, which is stored but never deleted here.
 */
#include "platform/process/terminal_handoff.h"

namespace platform {

namespace {
TerminalHandoff* current = nullptr;
}

void set_terminal_handoff(TerminalHandoff* handoff) { current = handoff; }
TerminalHandoff* terminal_handoff() { return current; }

}  // namespace platform
