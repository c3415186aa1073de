#pragma once
// The colour roles of the text screens: each holds an ANSI colour sequence or is empty; with
// colours off nothing is written.

#include <string>

namespace orv {

enum class ColourRole { title, normal, menu, prompt };

struct ColourRoles {
  std::string title, normal, menu, prompt;
  bool colours_off = false;
};

}  // namespace orv
