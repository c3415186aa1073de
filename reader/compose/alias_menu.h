#pragma once
// The alias menu of the index command "a": look up, add and delete the user's aliases, kept in
// "aliastxt" of the home directory, and rebuild the binary database with newalias.
//
// Contract: alias_menu returns a redraw count (non-zero: redraw the index). make_alias,
// alias_current_message and delete_alias return whether an alias was added or removed.
// add_alias_line and remove_alias_lines return 0 on success, 1 on failure (reported in the
// error text).

#include <string>
#include <string_view>

namespace orv {

int alias_menu();
bool make_alias();
bool alias_current_message();
bool delete_alias();
int add_alias_line(std::string_view name, std::string_view full_name, std::string_view address);
int remove_alias_lines(std::string_view name);
void update_aliases();

// The one-key question of the alias menu: the lower-cased key that answered (Return gives
// `default_key`; Escape, 'n', 'q' and 'y' are the others; the end of input answers 'q').
int ask_yes_no(std::string_view question, int default_key);

}  // namespace orv
