#pragma once
// Small file utilities of the save and leave code.
//
// cannot_open: true when the file cannot be opened in the C-library `mode` (it is closed again
// at once). copy_file: 0 copied, 1 failed (reported on the terminal). append_file: 0 appended,
// 1 the file to append cannot be opened (nothing written); a failed write or close of `dest`
// ends the program through write_failure_exit.

#include <string_view>

#include "platform/fs/dos_file.h"

namespace orv {

inline constexpr size_t copy_piece_size = 2560;

bool cannot_open(std::string_view path, std::string_view mode);
int copy_file(std::string_view from, std::string_view to);
int append_file(platform::DosFile& dest, std::string_view path);

// True when two path strings name the same file once mapped ("c:\\mail\\x" and its native
// form, or names differing only in case where the file exists).
bool same_file_name(std::string_view a, std::string_view b);

}  // namespace orv
