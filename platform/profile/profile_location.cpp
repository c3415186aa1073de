/*
 * Turns the name of a profile file into a native path and makes the directories above a path. Bare
 * names are placed beside the WINORV.INI path, so setting ORV_PROFILE moves them all together.
 */
#include "platform/profile/profile_location.h"

#include <strings.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "platform/fs/dos_path.h"
#include "platform/fs/home_directory.h"

namespace platform {

namespace {

std::string parent_of(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

std::string winorv_profile_path() {
  const char* set = std::getenv("ORV_PROFILE");
  if (set != nullptr && *set != '\0') return native_path(set);
  return home_directory() + "/.config/orv/WINORV.INI";
}

ProfileLocation locate_profile(std::string_view file) {
  if (file.find_first_of("\\/:") != std::string_view::npos) return {native_path(file), false};
  std::string winorv = winorv_profile_path();
  if (file.size() == 10 && strncasecmp(file.data(), "WINORV.INI", 10) == 0) return {winorv, true};
  return {native_path(parent_of(winorv) + "/" + std::string(file)), true};
}

bool make_parent_directories(const std::string& path) {
  std::string dir = parent_of(path);
  struct stat st;
  if (stat(dir.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return true;
    errno = ENOTDIR;
    return false;
  }
  // The root and "." are their own parents, so dir == path ends the recursion there; errno is
  // still the one stat left.
  if (dir == path || !make_parent_directories(dir)) return false;
  // EEXIST counts as success: the directory may have appeared since the stat.
  return mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

}  // namespace platform
