#pragma once
// Backslash escapes of the printsep and messagesep options: \f \n \r \t, one to three octal
// digits, and any other character standing for itself; a backslash at the very end ends the
// value.

#include <string>
#include <string_view>

namespace orv {

std::string decode_escaped_text(std::string_view text);

}  // namespace orv
