#pragma once
// The messages the append helper delivers, so that a test can look for each of them.

#include <string>

inline std::string append_helper_message(const std::string& tag, int k) {
  return "From agent@example.com Mon Jan  4 11:00:00 1993\nSubject: " + tag + "-" +
         std::to_string(k) + "\n\nappended by an agent\n";
}
