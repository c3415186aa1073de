#pragma once
// Key input for the text screens. Special keys arrive from the window as a 0 followed by a
// scan code and are handed on as ANSI cursor sequences, one character per call. Control keys
// are named by ctrl(): ctrl('D'), not 4.

#include "platform/text/control_keys.h"

namespace orv {

using platform::text::ctrl;
using platform::text::escape_key;

// One key: a character code, ctrl('C') after an interrupt, or -1 once input has ended.
int read_key();

// After an escape_key: true when the rest of a cursor sequence follows at once (a special
// key, or a sequence typed whole), false for an Esc typed alone.
bool key_sequence_pending();

// Raised by the break handler; the next read_key returns ctrl('C').
void raise_interrupt();

}  // namespace orv
