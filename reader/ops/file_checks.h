#pragma once
// Checks on files named by path, made before a folder or file is written.
//
// cannot_open: true when the file cannot be opened in the C-library `mode` (it is closed again
// at once; a test for appending makes the file, the user's alone).

#include <string_view>

namespace orv {

bool cannot_open(std::string_view path, std::string_view mode);

// True when two path strings name the same file once mapped ("c:\\mail\\x" and its native
// form, or names differing only in case where the file exists).
bool same_file_name(std::string_view a, std::string_view b);

}  // namespace orv
