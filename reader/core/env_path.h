#pragma once
// The word-by-word expansion behind expand_env_path (paths.h), without its exit, for the exits
// themselves: a home directory that cannot be expanded must not send them round again.
//
// Contract: expand_env_words returns true with the expansion in out_r; false when a '$' word
// expands to nothing, with that word in failed_word_r. "~", $E (when $ORV is not set) and $U
// come from `paths`; $ORV and any other "$NAME" from `environment`, the one the reader was
// started with.

#include <string>
#include <string_view>

#include "reader/core/reader_state.h"

namespace orv {

struct Environment;

bool expand_env_words(const ReaderPaths& paths, const Environment& environment, std::string& out_r,
                      std::string_view in, std::string& failed_word_r);

inline bool is_path_separator(char c) { return c == '/' || c == '\\'; }

}  // namespace orv
