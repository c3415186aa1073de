#pragma once
// The colour sequences of the text screens' colour roles (colour_roles.h).

#include <string>
#include <string_view>

#include "reader/screen/colour_roles.h"

namespace orv {

// Foreground then background sequence, each taken modulo 8.
std::string colour_sequence(int foreground, int background);

// TRANSITIONAL: the old name of the shared screen's colour roles, and the TextScreen members of
// the same names working on shared_text_screen(), for callers not yet passed a screen.
extern ColourRoles& colour_roles;
void default_colour_roles();
void write_colour(ColourRole role);
int write_menu_text(std::string_view text);

}  // namespace orv
