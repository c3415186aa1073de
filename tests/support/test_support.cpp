#include "tests/support/test_support.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

namespace orv_test {

namespace {

// Directories still in use, each with the process that made it. A death test's child ends
// through exit() with its directories alive, so what it made is removed at exit instead; the
// directories it inherited from its parent are left alone.
struct Scratch {
  std::mutex lock;
  std::map<std::string, pid_t> paths;
};

Scratch& scratch() {
  static Scratch* s = [] {
    auto* made = new Scratch;
    std::atexit([] {
      Scratch& all = scratch();
      std::lock_guard<std::mutex> hold(all.lock);
      std::error_code ec;
      for (const auto& [path, maker] : all.paths)
        if (maker == getpid()) std::filesystem::remove_all(path, ec);
    });
    return made;
  }();
  return *s;
}

// No test sees the files of the machine's user: one that forgets to set its own home, profile
// or mailcap finds an empty place instead.
[[maybe_unused]] const bool host_kept_out = [] {
  const std::string none = ORV_NO_HOST_DIR;
  setenv("HOME", (none + "/home").c_str(), 1);
  setenv("ORV_PROFILE", (none + "/WINORV.INI").c_str(), 1);
  setenv("MAILCAPS", (none + "/mailcap").c_str(), 1);
  return true;
}();

}  // namespace

bool running_in_ci() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string(ci) == "true";
}

std::string corpus_dir() {
  std::error_code ec;
  if (std::filesystem::is_directory(ORV_CORPUS_DIR, ec)) return ORV_CORPUS_DIR;
  return {};
}

ScratchDir::ScratchDir() {
  // TMPDIR as the test program found it: a test that points TMPDIR into its own scratch
  // directory for the code under test must not have the next test's made in there, after it
  // is gone.
  static const std::string base = [] {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp");
  }();
  std::string templ = base + "/orv-test-XXXXXX";
  char* made = mkdtemp(templ.data());
  if (made == nullptr) std::abort();
  path_ = made;
  Scratch& s = scratch();
  std::lock_guard<std::mutex> hold(s.lock);
  s.paths[path_] = getpid();
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
  Scratch& s = scratch();
  std::lock_guard<std::mutex> hold(s.lock);
  s.paths.erase(path_);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

}  // namespace orv_test
