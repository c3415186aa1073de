#pragma once
// Giving whole lines new line ends in one pass, as the message copy writes each line: the
// carriage returns before a line feed and the line feed itself become `line_end`.

#include <cstddef>
#include <string_view>

namespace orv {

// The room `to` needs for reline() of `size` bytes.
constexpr size_t reline_room(size_t size, size_t line_end_size) {
  return size * (line_end_size > 1 ? line_end_size : 1) + 16;
}

// `lines` holds whole lines, each ending in a line feed; `to` has reline_room() bytes, of
// which those past the result may be overwritten. Returns the end of what was written.
char* reline(std::string_view lines, std::string_view line_end, char* to);

}  // namespace orv
