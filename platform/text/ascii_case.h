#pragma once
// Equality of texts with ASCII letters compared without case (header names, charset names,
// alias names, profile keys): the same whatever the user's locale.

#include <cstddef>
#include <string_view>

namespace platform::text {

inline char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

inline bool equal_ascii_blind(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  return true;
}

}  // namespace platform::text
