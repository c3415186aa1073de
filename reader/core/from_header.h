#pragma once
// The sender shown in the index, taken from a "From:" (or ">From:") header line: the display
// name when there is one, else the address.
//
// Contract: `from_r` is changed only when a non-empty sender was found; at most `most` bytes
// are kept (the index keeps 127 characters; a reader that decodes the name first keeps more).

#include <cstddef>
#include <string>
#include <string_view>

namespace orv {

void parse_from_header(std::string_view line, std::string& from_r, size_t most = 127);

}  // namespace orv
