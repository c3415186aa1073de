#pragma once
// The colour sequences of the text screens' colour roles (colour_roles.h).

#include <string>
#include <string_view>

#include "reader/screen/colour_roles.h"

namespace orv {

// Foreground then background sequence, each taken modulo 8.
std::string colour_sequence(int foreground, int background);

}  // namespace orv
