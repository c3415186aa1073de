#pragma once
// DOS-style path strings, as the programs build and show them, mapped to native paths.
//
// Mapping rules: '\' becomes '/'; a leading drive "X:" becomes the directory named by the
// environment variable ORV_DRIVE_X (default: $HOME); a component whose exact name does not exist
// is matched against the existing names of its directory without regard to case (DOS names are
// case-blind); a name that matches nothing is kept as written, so new files get that name.

#include <string>
#include <string_view>

namespace platform {

// The native path for a DOS-style (or already native) path string.
std::string native_path(std::string_view dos_path);

// The directory that drive letter `drive` stands for.
std::string drive_directory(char drive);

// DOS wildcard match ("*.*", "C???????", "*.txt"), case-blind, as the directory search does it.
bool dos_wildcard_match(std::string_view pattern, std::string_view name);

}  // namespace platform
