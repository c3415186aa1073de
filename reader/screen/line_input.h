#pragma once
// The one-line editor of every prompt: erase, kill, Ctrl-W word erase, Ctrl-R redraw, a
// backslash quoting the erase or kill character, hidden input echoed as '#'.
//
// Contract: 0 accepted (the buffer holds the line, at most 256 characters), 1 end of input
// (Ctrl-D or the end of the window's input; the buffer is unchanged), -1 aborted (key code 0;
// the buffer is emptied).

#include <string>

namespace orv {

inline constexpr size_t line_input_limit = 256;

}  // namespace orv
