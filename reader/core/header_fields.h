#pragma once
// The header fields the two compose dialogs ("Enter details", "About to Send") show and give
// back.

#include <cstddef>
#include <string>

namespace orv {

struct HeaderFields {
  std::string to;  // at most 79 characters each
  std::string subject;
  std::string cc;
  int extended_mode = 0;  // 0/1
  int copy = 0;           // 0/1
  int edit = 0;           // 0/1/2
  int sign = 0;           // 0/1: OpenPGP signature ("About to Send")
  int encrypt = 0;        // 0/1: OpenPGP encryption ("About to Send")
  bool is_reply = false;
};
inline constexpr size_t header_field_length = 79;

}  // namespace orv
