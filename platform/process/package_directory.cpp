/*
 * Finds the data directory that belongs to the program by replacing the last component of the
 * program's own directory with a fixed relative path, and gives an empty string unless a directory
 * really exists there.
 */
#include "platform/process/package_directory.h"

#include <sys/stat.h>

#include "platform/process/program_search.h"

namespace platform {

std::string package_directory_beside(std::string_view program_dir) {
  while (program_dir.size() > 1 && program_dir.back() == '/') program_dir.remove_suffix(1);
  if (program_dir.empty() || program_dir.front() != '/') return {};
  // "/bin" has the root as its parent; "/" itself is its own.
  std::string_view parent = program_dir.substr(0, program_dir.find_last_of('/'));
  // For "/usr/bin/" the parent is "/usr"; for "/bin" it is empty, which still gives the absolute
  // path "/share/orv".
  std::string candidate = std::string(parent) + "/share/orv";
  struct stat st;
  if (stat(candidate.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
  return candidate;
}

std::string installed_package_directory() { return package_directory_beside(program_directory()); }

}  // namespace platform
