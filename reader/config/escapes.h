#pragma once
// Backslash escapes of the printsep and messagesep options: \f \n \r \t, one to three octal
// digits, and any other character standing for itself; a backslash at the very end ends the
// value.

#include <string>
#include <string_view>

namespace orv {

std::string decode_escaped_text(std::string_view text);
// The form the options file keeps: "!" to "~" as they are (a backslash doubled), newline and
// carriage return as \n and \r, anything else as a backslash and three octal digits of its
// low seven bits. decode_escaped_text reads it back.
std::string encode_escaped_text(std::string_view text);

}  // namespace orv
