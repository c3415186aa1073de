#pragma once
// The word-by-word expansion behind expand_env_path (paths.h), without its exit, for the exits
// themselves: a home directory that cannot be expanded must not send them round again.
//
// Contract: expand_env_words returns true with the expansion in out_r; false when a '$' word
// expands to nothing, with that word in failed_word_r. "~", $E (when $ORV is not set) and $U
// come from `paths`; $ORV and any other "$NAME" from the program's own environment, as the
// spooler and the viewer read them.

#include <string>
#include <string_view>

#include "reader/core/reader_state.h"

namespace orv {

bool expand_env_words(const ReaderPaths& paths, std::string& out_r, std::string_view in,
                      std::string& failed_word_r);

inline bool is_path_separator(char c) { return c == '/' || c == '\\'; }
// The environment variable's value, "" when it is not set.
std::string env_value(const char* name);

}  // namespace orv
