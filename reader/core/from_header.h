#pragma once
// The sender shown in the index, taken from a "From:" (or ">From:") header line: the display
// name when there is one, else the address.
//
// Contract: `from_r` is changed only when a non-empty sender was found; at most 127 characters
// are kept.

#include <string>
#include <string_view>

namespace orv {

void parse_from_header(std::string_view line, std::string& from_r);

}  // namespace orv
