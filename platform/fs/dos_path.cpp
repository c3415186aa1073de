#include "platform/fs/dos_path.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "platform/fs/home_directory.h"
#include "platform/text/wildcard.h"

namespace platform {

namespace {

bool exists_native(const std::string& p) {
  struct stat st;
  return lstat(p.c_str(), &st) == 0;
}

// The existing name in `dir` equal to `name` without regard to case, or `name` itself.
std::string case_blind_component(const std::string& dir, const std::string& name) {
  if (name == "." || name == "..") return name;
  std::string candidate = dir.empty() ? name : (dir == "/" ? "/" + name : dir + "/" + name);
  if (exists_native(candidate)) return name;
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return name;
  std::string found = name;
  while (dirent* e = readdir(d)) {
    if (strcasecmp(e->d_name, name.c_str()) == 0) {
      found = e->d_name;
      break;
    }
  }
  closedir(d);
  return found;
}

}  // namespace

std::string drive_directory(char drive) {
  std::string var = "ORV_DRIVE_";
  var += static_cast<char>(std::toupper(static_cast<unsigned char>(drive)));
  const char* dir = std::getenv(var.c_str());
  if (dir != nullptr && *dir != '\0') return dir;
  return home_directory();
}

std::string native_path(std::string_view dos_path) {
  std::string path(dos_path);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  std::string prefix;  // directory the rest is relative to; "" for the current one
  size_t pos = 0;
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
    prefix = drive_directory(path[0]);
    pos = 2;
    while (pos < path.size() && path[pos] == '/') ++pos;
  } else if (!path.empty() && path[0] == '/') {
    prefix = "/";
    pos = 1;
  }

  std::string out = prefix;
  bool lookup = true;  // once a component is missing, the rest cannot exist either
  while (pos <= path.size()) {
    size_t slash = path.find('/', pos);
    if (slash == std::string::npos) slash = path.size();
    std::string comp = path.substr(pos, slash - pos);
    pos = slash + 1;
    if (comp.empty()) {
      if (slash == path.size()) break;
      continue;
    }
    if (lookup) {
      comp = case_blind_component(out, comp);
      std::string next = out.empty() ? comp : (out == "/" ? "/" + comp : out + "/" + comp);
      lookup = exists_native(next);
      out = next;
    } else {
      out = out.empty() ? comp : (out == "/" ? "/" + comp : out + "/" + comp);
    }
  }
  if (out.empty()) out = prefix.empty() ? "." : prefix;
  // A trailing separator names a directory; keep it so callers can append to the result.
  if (!path.empty() && path.back() == '/' && out.back() != '/') out += '/';
  return out;
}

bool system_path(std::string_view dos_path, std::string& native_r) {
  native_r.clear();
  if (dos_path.find('\0') != std::string_view::npos) {
    errno = EINVAL;
    return false;
  }
  native_r = native_path(dos_path);
  return true;
}

bool dos_wildcard_match(std::string_view pattern, std::string_view name) {
  // "*.*" is "everything" on DOS, including names without a dot.
  if (pattern == "*.*" || pattern == "*") return true;
  if (text::wildcard_match(pattern, name)) return true;
  // "name.*" also matches "name" with no extension, as on DOS.
  return pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
         text::wildcard_match(pattern.substr(0, pattern.size() - 2), name);
}

}  // namespace platform
