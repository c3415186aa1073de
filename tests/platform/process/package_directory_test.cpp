/*
 * Checks package_directory_beside, which drops the last component of an absolute program
 * directory, puts share/orv in its place and returns the result if that is a directory, or else an
 * empty string. Trailing slashes do not count as a component, so usr/bin// and usr/bin both lead
 * to usr/share/orv.
 */
#include "platform/process/package_directory.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using platform::package_directory_beside;

TEST(PackageDirectoryTest, FoundBesideTheProgramDirectoryOnlyWhenItIsADirectory) {
  orv_test::ScratchDir dir;
  fs::create_directories(dir.file("usr/bin"));
  fs::create_directories(dir.file("usr/share/orv"));
  fs::create_directories(dir.file("opt/bin"));
  fs::create_directories(dir.file("odd/bin"));
  fs::create_directories(dir.file("odd/share"));
  orv_test::write_file(dir.file("odd/share/orv"), "a file, not the package directory\n");

  struct Row {
    std::string program_dir;
    std::string expected;
  };
  // usr/libexec is not created above and still gives a result, so the program directory itself
  // need not exist.
  const Row rows[] = {
      {dir.file("usr/bin"), dir.file("usr/share/orv")},
      {dir.file("usr/bin/"), dir.file("usr/share/orv")},
      {dir.file("usr/bin//"), dir.file("usr/share/orv")},
      {dir.file("usr/libexec"), dir.file("usr/share/orv")},  // any last component
      {dir.file("opt/bin"), ""},                             // nothing installed beside it
      {dir.file("odd/bin"), ""},                             // share/orv is not a directory
      {"usr/bin", ""},                                       // relative: not from /proc
      {"", ""},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(package_directory_beside(row.program_dir), row.expected) << row.program_dir;
  }
}

}  // namespace
