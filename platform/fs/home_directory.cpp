/*
 * Finds the current user's home directory, preferring a non-empty HOME to the password entry, and
 * the full name from that entry.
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

std::string password_full_name() {
  passwd* pw = getpwuid(getuid());
  if (pw == nullptr || pw->pw_gecos == nullptr) return {};
  std::string gecos = pw->pw_gecos;
  gecos = gecos.substr(0, gecos.find(','));
  std::string login = pw->pw_name != nullptr ? pw->pw_name : "";
  if (!login.empty() && login[0] >= 'a' && login[0] <= 'z') login[0] = char(login[0] - 'a' + 'A');
  std::string name;
  for (char c : gecos) {
    // '&' stands for the capitalized login name: "& User,Room 5" with login "guest" gives "Guest
    // User".
    if (c == '&')
      name += login;
    else
      name += c;
  }
  return name;
}

}  // namespace platform
