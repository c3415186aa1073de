/*
 * Turns a program name into the path of a file that can be executed. The caller supplies the
 * directories to look in, usually the list built here from the program's own location, PATH and
 * the current directory. Every possible path is listed first in order of preference, then each is
 * checked on disk until one can be run.
 */
#include "platform/process/program_search.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "platform/fs/dos_fs.h"
#include "platform/fs/dos_path.h"

namespace platform {

namespace {

constexpr int kFileNotFound = 2;
constexpr int kBadFormat = 11;

enum class Candidate { kMissing, kNotExecutable, kRunnable };

Candidate check(const std::string& path) {
  struct stat st;
  // stat follows symbolic links, so a link to a regular file counts, while a directory of the
  // right name is treated as missing.
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return Candidate::kMissing;
  return access(path.c_str(), X_OK) == 0 ? Candidate::kRunnable : Candidate::kNotExecutable;
}

bool has_exe_suffix(std::string_view name) {
  // The length must exceed four, so a name that is just ".exe" is not reduced to nothing.
  return name.size() > 4 && strncasecmp(name.data() + name.size() - 4, ".exe", 4) == 0;
}

// The name as written, then without ".exe".
std::vector<std::string> spellings(std::string_view name) {
  std::vector<std::string> out{std::string(name)};
  if (has_exe_suffix(name)) out.emplace_back(name.substr(0, name.size() - 4));
  return out;
}

}  // namespace

std::string program_directory() {
  std::string buf(4096, '\0');
  ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return {};
  // readlink writes no terminating zero; the returned count is the only mark of where the path
  // ends.
  buf.resize(static_cast<size_t>(n));
  size_t slash = buf.find_last_of('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? "/" : buf.substr(0, slash);
}

std::vector<std::string> program_search_directories() {
  std::vector<std::string> dirs;
  std::string own = program_directory();
  if (!own.empty()) dirs.push_back(own);
  const char* path = std::getenv("PATH");
  std::string_view rest = path != nullptr ? path : "";
  while (!rest.empty()) {
    size_t colon = rest.find(':');
    std::string_view entry = rest.substr(0, colon);
    // Empty PATH entries are skipped: "/a::/b" gives "/a" and "/b". The current directory is added
    // once, after the loop.
    if (!entry.empty()) dirs.emplace_back(entry);
    rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
  }
  dirs.push_back(current_directory());
  return dirs;
}

int find_program(std::string_view name, const std::vector<std::string>& directories,
                 std::string& path_r) {
  std::vector<std::string> candidates;
  if (name.empty()) return kFileNotFound;
  // A name with a directory part or drive is never combined with the search directories.
  if (name.find_first_of("\\/:") != std::string_view::npos) {
    for (const std::string& spelling : spellings(name)) candidates.push_back(native_path(spelling));
  } else {
    for (const std::string& dir : directories) {
      for (const std::string& spelling : spellings(name)) {
        candidates.push_back(native_path(dir + "/" + spelling));
      }
    }
  }
  bool saw_unrunnable = false;
  for (const std::string& candidate : candidates) {
    switch (check(candidate)) {
      case Candidate::kRunnable:
        path_r = candidate;
        return 0;
      case Candidate::kNotExecutable:
        // The search goes on, so a runnable file in a later directory still wins; the flag only
        // selects the error code when none is found.
        saw_unrunnable = true;
        break;
      case Candidate::kMissing:
        break;
    }
  }
  return saw_unrunnable ? kBadFormat : kFileNotFound;
}

}  // namespace platform
