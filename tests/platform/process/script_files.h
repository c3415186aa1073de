#pragma once
// Small programs the process tests start: shell scripts written into a scratch directory.

#include <filesystem>
#include <string>

#include "tests/support/test_support.h"

namespace orv_test {

inline void write_script(const std::string& path, const std::string& body, bool executable = true) {
  write_file(path, "#!/bin/sh\n" + body + "\n");
  namespace fs = std::filesystem;
  fs::permissions(
      path, executable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
}

}  // namespace orv_test
