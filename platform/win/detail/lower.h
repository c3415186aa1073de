#pragma once
// Template, menu and icon names are matched without regard to case.

#include <cctype>
#include <string>
#include <string_view>

namespace platform::win::detail {

inline std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace platform::win::detail
