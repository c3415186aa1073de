#pragma once
// Lines run through one scrambler machine set up from a key, in order: the scrambler's own
// inverse, so the same call scrambles clear lines and unscrambles scrambled ones.

#include <string>
#include <string_view>
#include <vector>

#include "common/message_scrambler.h"

namespace orv_test {

inline orv::CipherState scrambler_from(std::string_view key) {
  orv::CipherState state;
  orv::build_key_block(key, state);
  orv::set_up_cipher(state);
  return state;
}

inline std::vector<std::string> scrambled_lines(std::string_view key,
                                                std::vector<std::string> lines) {
  orv::CipherState state = scrambler_from(key);
  for (std::string& line : lines) orv::cipher_line(line, state);
  return lines;
}

}  // namespace orv_test
