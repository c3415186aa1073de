#pragma once
// Helpers every test may use: the outside corpus, scratch directories, whole-file reads.

#include <gtest/gtest.h>

#include <string>

namespace orv_test {

// Directory of the outside test material. Empty when it is absent outside CI; under CI=true
// its absence fails the calling test.
std::string corpus_dir();

// Skips the current test (or fails it under CI=true) when the corpus is missing.
#define ORV_REQUIRE_CORPUS()                                             \
  do {                                                                   \
    if (::orv_test::corpus_dir().empty()) {                              \
      if (::orv_test::running_in_ci()) FAIL() << "corpus missing in CI"; \
      GTEST_SKIP() << "outside corpus not found beside the project";     \
    }                                                                    \
  } while (0)

bool running_in_ci();

// A fresh directory, removed with everything in it when the object goes.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);

// Directory holding the built programs.
inline std::string bin_dir() { return ORV_BIN_DIR; }
inline std::string source_dir() { return ORV_SOURCE_DIR; }

}  // namespace orv_test
