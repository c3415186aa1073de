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

// native_path() for handing to the system: false, with errno EINVAL, when the path holds a NUL
// byte. The system would read such a name only up to the NUL and so act on another file (a
// temporary directory "/bin\0" with "snd0" after it names "/bin"). Every file-system call of
// the platform takes its path through here.
bool system_path(std::string_view dos_path, std::string& native_r);

// The directory that drive letter `drive` stands for.
std::string drive_directory(char drive);

// DOS wildcard match ("*.*", "C???????", "*.txt"), case-blind, as the directory search does it.
bool dos_wildcard_match(std::string_view pattern, std::string_view name);

}  // namespace platform
