/*
 * Gives a fuzz process one scratch directory, made on first use, and points the environment into
 * it. The file helpers work on whole files as raw bytes, and a failed write or check prints a
 * message and aborts.
 */
#include "tests/fuzz/fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace orv_fuzz {

namespace {

std::string make_scratch() {
  // mkdtemp fills in the X's in place, so the pattern becomes the path returned.
  std::string pattern = (std::filesystem::temp_directory_path() / "orv-fuzz.XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("orv-fuzz: mkdtemp");
    std::abort();
  }
  return pattern;
}

struct Scratch {
  std::string path = make_scratch();
  pid_t owner = getpid();
  // A forked child that exits runs this too, and would otherwise delete the directory its parent
  // still uses.
  ~Scratch() {
    // Not in children a target may have forked.
    if (getpid() != owner) return;
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

}  // namespace

const std::string& scratch_dir() {
  static Scratch scratch;
  return scratch.path;
}

std::string scratch_file(std::string_view name) { return scratch_dir() + "/" + std::string(name); }

void write_file(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  if (!out) fail("cannot write " + path);
}

// A file that cannot be opened reads as empty, the same as an empty one.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The length is passed because a string_view need not end in a NUL.
void fail(std::string_view what) {
  std::fprintf(stderr, "orv-fuzz: check failed: %.*s\n", int(what.size()), what.data());
  std::abort();
}

void isolate_environment() {
  setenv("HOME", scratch_dir().c_str(), 1);
  setenv("TMPDIR", scratch_dir().c_str(), 1);
  setenv("TEMP", scratch_dir().c_str(), 1);
  setenv("MAILCAPS", scratch_file("no-mailcap").c_str(), 1);
  for (const char* name : {"ORV", "ORV_PROFILE", "ORV_DISPLAY", "ORV_SCRIPT", "MAIL", "SPOOLDIR",
                           "ORV_DRIVE_C", "ORV_TEXT_CRLF"})
    unsetenv(name);
  // Must follow the loop, which clears this name too.
  setenv("ORV_DISPLAY", "headless", 1);
}

}  // namespace orv_fuzz
