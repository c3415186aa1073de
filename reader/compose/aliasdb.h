#pragma once
// Alias lookup and the expansion of typed address lists through the binary alias database in
// the home directory (see alias_file_format.h), kept in the reader's `aliases`. The database is
// read on first use and again whenever the hash file's modification or change time moves.
//
// Contract: get_alias_address returns the expansion, or nothing when the name is no alias (or
// the expansion failed: a definition loop or an expansion over 2560 characters, each reported
// in the error text). expand_address_list returns true when at least one alias was expanded.

#include <optional>
#include <string>
#include <string_view>

#include "reader/core/reader.h"

namespace orv {

inline constexpr size_t alias_expansion_limit = 2560;
inline constexpr int alias_depth_limit = 12;

// With `mailing`, groups and aliases naming other aliases are expanded fully; without it the
// alias's own record is returned (a group keeps its leading '!').
std::optional<std::string> get_alias_address(Reader& reader, std::string_view name, bool mailing);

// Expands the blank-separated words of `typed_list` into `out_r`, joined by ", ": addresses
// (holding '!', '@' or ':') as they are, aliases by their expansion, other words as local
// user names; a parenthesised full name stays attached to the word before it.
bool expand_address_list(Reader& reader, std::string_view typed_list, std::string& out_r);

// Forgets the database read, so the next lookup reads the files again.
void reload_alias_database(AliasDatabase& aliases);

}  // namespace orv
