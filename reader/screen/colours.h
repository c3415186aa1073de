#pragma once
// The colour roles of the text screens and the menu-line writer that colours command keys.
// Each role holds an ANSI colour sequence or is empty; with colours off nothing is written.

#include <string>
#include <string_view>

namespace orv {

enum class ColourRole { title, normal, menu, prompt };

struct ColourRoles {
  std::string title, normal, menu, prompt;
  bool colours_off = false;
};
extern ColourRoles& colour_roles;

// Foreground then background sequence, each taken modulo 8.
std::string colour_sequence(int foreground, int background);
// Fills empty roles with their defaults (title 1/7, normal 0/7, menu 2/7, prompt none).
void default_colour_roles();
void write_colour(ColourRole role);

// A menu line in which "<" and ">" mark command keys: with colours on the keys are in the
// normal colour and the rest in the menu colour; with colours off "<d>elete" shows as
// d)elete, "e<x>it" as e(x)it and "<return>" as return.
int write_menu_text(std::string_view text);

}  // namespace orv
