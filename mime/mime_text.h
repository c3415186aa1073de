#pragma once
// Small text helpers shared by the mailcap reader and the header parser.

#include <string>
#include <string_view>

namespace mime {

// Space, tab, line feed, vertical tab, form feed, carriage return.
inline bool is_white(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// `s` without white space at either end.
std::string_view trim(std::string_view s);

// `s` trimmed and turned to lower case (field and parameter names).
std::string trim_lower(std::string_view s);

// ASCII case folding, as the header and type comparisons do it.
inline char lower_char(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
std::string lower_text(std::string_view s);
bool starts_with_nocase(std::string_view s, std::string_view prefix);

}  // namespace mime
