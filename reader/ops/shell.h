#pragma once
// '!' (the shell escape: a typed command line run as it is) and '|' (the pipe, not offered).
//
// shell_escape: 1 a command was run (redraw), 0 nothing was entered. pipe_messages: -1.

#include <cstdint>

#include "reader/core/reader.h"

namespace orv {

int16_t shell_escape(Reader& reader);
int16_t pipe_messages(TextScreen& screen);

}  // namespace orv
