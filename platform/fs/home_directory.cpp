/*
 * Finds the user's home directory; an empty HOME counts as unset, so the password entry is
 * consulted next.
 */
#include "platform/fs/home_directory.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace platform {

std::string home_directory() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') return home;
  if (passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) return pw->pw_dir;
  return "/";
}

}  // namespace platform
