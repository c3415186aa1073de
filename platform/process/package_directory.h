#pragma once
// The package directory of an installed copy: share/orv beside the program's own bin
// directory, so that PREFIX/bin/winorv finds PREFIX/share/orv with nothing set by hand. A
// program run from the build tree has no such directory and keeps its other defaults.

#include <string>
#include <string_view>

namespace platform {

// PARENT/share/orv for a program directory PARENT/bin (any last component), when that is a
// directory; "" otherwise, and for an empty or relative program directory.
std::string package_directory_beside(std::string_view program_dir);

// The same for the running executable.
std::string installed_package_directory();

}  // namespace platform
