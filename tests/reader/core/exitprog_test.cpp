#include "reader/core/exitprog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/reader/core/folder_fixture.h"

namespace orv {
namespace {

using Exits = FolderFixture;

TEST_F(Exits, NormalExitRemovesTheCurrentMessageFile) {
  std::string readmsg = dir.file("readmsg");
  orv_test::write_file(readmsg, "3\n");
  EXPECT_EXIT(normal_exit(), ::testing::ExitedWithCode(0), "");
  EXPECT_FALSE(std::filesystem::exists(readmsg));
}

// The exit expands the home directory to find that file; a home that cannot be expanded must
// end the program once, not send the exit through the path rules' own exit again.
TEST_F(Exits, NormalExitWithAHomeThatCannotBeExpandedStillEnds) {
  ::unsetenv("ORVNOSUCHHOME");
  reader_paths.home_dir = "$ORVNOSUCHHOME/joe";
  EXPECT_EXIT(normal_exit(), ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(write_failure_exit(), ::testing::ExitedWithCode(1), "");
}

}  // namespace
}  // namespace orv
