#pragma once
// ASCII letters without case (header names, charset names, media types, alias names, profile
// keys): the same whatever the user's locale; other bytes are left as they are. The one home
// of lower-casing in the package; only the pattern search of the reader folds Unicode.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::text {

constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// `s` with its ASCII capitals turned to small letters.
inline std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

inline bool equal_ascii_blind(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  return true;
}

}  // namespace platform::text
