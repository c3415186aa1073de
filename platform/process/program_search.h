#pragma once
// Finding the program a command line names.
//
// A name with a directory part ("\", "/" or a drive) is taken as a DOS-style path. A bare name
// is looked for in each search directory in turn; in every directory the name as written comes
// first and, when it ends in ".exe" (any case), the name without it second. Names match existing
// files without regard to case. Only regular files count; one that cannot be executed is
// remembered and the search goes on, as a shell's does.
//
// Contract: find_program returns 0 with the native path in `path_r`, else the program start's
// error code: 2 when nothing was found, 11 when only files that cannot be executed were.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The directory of the running executable ("" if it cannot be told).
std::string program_directory();

// The program directory, the PATH entries, then the current directory. The current directory
// comes last, so that a file dropped into it cannot stand in for a system program.
std::vector<std::string> program_search_directories();

int find_program(std::string_view name, const std::vector<std::string>& directories,
                 std::string& path_r);

}  // namespace platform
