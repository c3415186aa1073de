#pragma once
// The DOS wildcards of a name pattern: '*' any run of characters, '?' any one character, every
// other character itself, ASCII letters without regard to case. The directory search, the file
// dialog's filters and the folder listing each add their own rules for the '.' on top.

#include <string_view>

namespace platform::text {

bool wildcard_match(std::string_view pattern, std::string_view name);

}  // namespace platform::text
