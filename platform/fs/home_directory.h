#pragma once
// The user's home directory, which the path mapping takes for a drive without a setting.

#include <string>

namespace platform {

// $HOME, else the password database, else "/".
std::string home_directory();

// The user's full name from the password database: the first comma-separated field of the
// gecos text, with "&" standing for the login name capitalised; empty when there is none.
std::string password_full_name();

}  // namespace platform
