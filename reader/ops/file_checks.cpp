#include "reader/ops/file_checks.h"

#include "platform/fs/dos_file.h"
#include "platform/fs/dos_path.h"

namespace orv {

bool cannot_open(std::string_view path, std::string_view mode) {
  // The test for appending makes the folder, the user's alone.
  auto f = platform::DosFile::open(path, mode, platform::private_file_mode);
  if (!f) return true;
  f->close();
  return false;
}

bool same_file_name(std::string_view a, std::string_view b) {
  return a == b || platform::native_path(a) == platform::native_path(b);
}

}  // namespace orv
