/*
 * Checks whether a path can be opened in a given mode, and whether two spellings of a path name
 * the same file.
 */
#include "reader/ops/file_checks.h"

#include <gtest/gtest.h>

#include "tests/reader/ops/ops_fixture.h"

namespace orv {
namespace {

using FileChecks = OpsFixture;

TEST_F(FileChecks, CannotOpenTellsWithoutKeepingTheFileOpen) {
  EXPECT_TRUE(cannot_open(dir.file("missing"), "r"));
  // Append mode creates a missing file, so asking leaves a new one behind, as the next line
  // confirms.
  EXPECT_FALSE(cannot_open(dir.file("created"), "a"));
  EXPECT_TRUE(std::filesystem::exists(dir.file("created")));
  EXPECT_TRUE(cannot_open(dir.file("no/such/dir/x"), "a"));
}

TEST_F(FileChecks, SameFileNameAcrossPathForms) {
  std::string native = dir.file("Folder");
  orv_test::write_file(native, "x");
  EXPECT_TRUE(same_file_name(native, native));
  std::string dos = dir.path() + "\\Folder";
  EXPECT_TRUE(same_file_name(dos, native));
  EXPECT_TRUE(same_file_name(dir.path() + "/folder", native));  // DOS names are case-blind
  EXPECT_FALSE(same_file_name(dir.file("other"), native));
}

}  // namespace
}  // namespace orv
