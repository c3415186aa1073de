#pragma once
// Key input for the text screens. Special keys arrive from the window as a 0 followed by a
// scan code and are handed on as ANSI cursor sequences, one character per call.

namespace orv {

// One key: a character code, 3 after an interrupt, or -1 once input has ended.
int read_key();

// Raised by the break handler; the next read_key returns 3.
void raise_interrupt();

}  // namespace orv
