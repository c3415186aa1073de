#pragma once
// The user's home directory, which the path mapping takes for a drive without a setting.

#include <string>

namespace platform {

// $HOME, else the password database, else "/".
std::string home_directory();

}  // namespace platform
