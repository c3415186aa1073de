#pragma once
// Small text helpers shared by the mailcap reader and the header parser.

#include <string>
#include <string_view>

#include "platform/text/ascii_case.h"

namespace mime {

// Space, tab, line feed, vertical tab, form feed, carriage return.
inline bool is_white(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// `s` without white space at either end.
std::string_view trim(std::string_view s);

// `s` trimmed and turned to lower case (field and parameter names).
std::string trim_lower(std::string_view s);

// ASCII case folding, as the header and type comparisons do it.
using platform::text::ascii_lower;
bool starts_with_nocase(std::string_view s, std::string_view prefix);

}  // namespace mime
