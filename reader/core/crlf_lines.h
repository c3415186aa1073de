#pragma once
// Line feeds written as CR LF, the line ends of a DOS text file, for whole blocks of lines at
// a time rather than through a stream line by line.

#include <cstddef>
#include <string_view>

namespace orv {

// Copies `text` to `out` with a CR before every LF; `out` has room for the text and one more
// byte per line feed. Returns the number of bytes written.
size_t copy_with_crlf(std::string_view text, char* out);

}  // namespace orv
