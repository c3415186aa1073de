/*
 * Checks the translation of DOS paths to native ones and the matching of DOS wildcards. The path
 * tests use a fixture that points drive C at a scratch directory with a small mixed-case tree,
 * since existing names are looked up without regard to case.
 */
#include "platform/fs/dos_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "tests/support/test_support.h"

namespace {

class DosPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("ORV_DRIVE_C", dir_.path().c_str(), 1);
    // Unset on purpose, whatever the caller's environment holds, so that drive D falls back to
    // HOME. The home directory itself is never created: mapping a path does not need it to exist.
    unsetenv("ORV_DRIVE_D");
    setenv("HOME", (dir_.path() + "/home").c_str(), 1);
    mkdir((dir_.path() + "/Orv").c_str(), 0700);
    mkdir((dir_.path() + "/Orv/Spool").c_str(), 0700);
    orv_test::write_file(dir_.path() + "/Orv/Spool/C0000001", "x");
  }
  orv_test::ScratchDir dir_;
};

TEST_F(DosPathTest, MapsDrivesSeparatorsAndCase) {
  const std::string c = dir_.path();
  struct Row {
    const char* dos;
    std::string native;
  } rows[] = {
      {"c:\\orv\\spool\\c0000001", c + "/Orv/Spool/C0000001"},  // case-blind lookup
      {"C:\\ORV\\SPOOL\\", c + "/Orv/Spool/"},                  // trailing separator kept
      {"c:\\orv\\new\\File.Txt", c + "/Orv/new/File.Txt"},      // new names as written
      {"d:\\mail", c + "/home/mail"},                           // unset drive -> HOME
      {"c:", c},
      {"/etc/passwd", "/etc/passwd"},
      {"relative\\name", "relative/name"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(platform::native_path(row.dos), row.native) << row.dos;
  }
}

TEST(DosWildcard, MatchesAsDirectorySearchDoes) {
  struct Row {
    const char* pattern;
    const char* name;
    bool match;
  } rows[] = {
      {"*.*", "README", true},           {"*.*", "a.b", true},
      {"C*", "c0000012", true},          {"C???????", "C0000012", true},
      {"C???????", "C00000123", false},  {"*.txt", "notes.TXT", true},
      {"*.txt", "notes.txt.bak", false}, {"notes.*", "notes", true},
      {"D*", "C0000001", false},         {"a*b*c", "aXbYc", true},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(platform::dos_wildcard_match(row.pattern, row.name), row.match)
        << row.pattern << " vs " << row.name;
  }
}

}  // namespace
