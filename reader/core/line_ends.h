#pragma once
// Giving whole lines new line ends in one pass, for blocks of lines at a time rather than
// through a stream line by line: the carriage returns before a line feed and the line feed
// itself become `line_end`. The message copy writes its lines so, and the private copy of the
// incoming mailbox (a DOS text file) gets CR LF so.

#include <cstddef>
#include <string_view>

namespace orv {

// The room `to` needs for reline() of `size` bytes, whatever the line end. With a line end of
// one or two bytes, `size` and one byte more per line feed are room enough.
constexpr size_t reline_room(size_t size, size_t line_end_size) {
  return size * (line_end_size > 1 ? line_end_size : 1) + 16;
}

// `lines` holds whole lines, each ending in a line feed, and may end in part of a line, which
// is copied as it is; `to` has the room above, of which the bytes past the result may be
// overwritten. Returns the end of what was written.
char* reline(std::string_view lines, std::string_view line_end, char* to);

}  // namespace orv
