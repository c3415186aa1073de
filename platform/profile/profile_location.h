#pragma once
// Where profile files live: the stand-in for the window system's own directory.

#include <string>
#include <string_view>

namespace platform {

// WINORV.INI: $ORV_PROFILE when set, else ~/.config/orv/WINORV.INI.
std::string winorv_profile_path();

struct ProfileLocation {
  std::string path;                   // native path of the file
  bool in_profile_directory = false;  // a bare name: its directory may be created on write
};

// WINORV.INI (any case, no directory) is winorv_profile_path(); another bare name sits beside
// it; anything else is mapped as a DOS-style path.
ProfileLocation locate_profile(std::string_view file);

// Creates the missing directories above `path`, mode 0700. False with errno set on failure.
bool make_parent_directories(const std::string& path);

}  // namespace platform
