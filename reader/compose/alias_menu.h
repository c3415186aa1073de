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

#include "reader/core/reader.h"

namespace orv {

int alias_menu(Reader& reader);
bool make_alias(Reader& reader);
bool alias_current_message(Reader& reader);
bool delete_alias(Reader& reader);
int add_alias_line(Reader& reader, std::string_view name, std::string_view full_name,
                   std::string_view address);
int remove_alias_lines(Reader& reader, std::string_view name);
void update_aliases(Reader& reader);

// The one-key question of the alias menu: the lower-cased key that answered (Return gives
// `default_key`; Escape, 'n', 'q' and 'y' are the others; the end of input answers 'q').
int ask_yes_no(TextScreen& screen, std::string_view question, int default_key);

}  // namespace orv
