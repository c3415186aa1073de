#include "reader/core/exitprog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "reader/config/options.h"
#include "reader/core/reader.h"
#include "tests/reader/core/folder_fixture.h"

namespace orv {
namespace {

class Exits : public FolderFixture {
 protected:
};

// The exits remove the temporary files this run made, by the names made, and nothing else:
// not a file of that kind's name that another run left, nor what the options name at exit.
TEST_F(Exits, ExitsRemoveOnlyTheFilesThisRunMade) {
  std::string made = dir.file("readmsg"), copy = dir.file("tmp/mbjoe");
  std::string left = dir.file("tmp/snd0"), forgotten = dir.file("tmp/mbold");
  std::filesystem::create_directories(dir.file("tmp"));
  for (const std::string& name : {made, copy, left, forgotten}) orv_test::write_file(name, "x");
  reader.options.tmpdir.expanded = dir.file("tmp/");
  note_temp_file_made(reader, made);
  note_temp_file_made(reader, copy);
  note_temp_file_made(reader, forgotten);
  forget_temp_file(reader, forgotten);
  Reader other;  // another reader's files are its own
  note_temp_file_made(other, left);
  EXPECT_EXIT(quick_exit(reader), ::testing::ExitedWithCode(0), "");
  EXPECT_TRUE(std::filesystem::exists(made));
  EXPECT_EXIT(emergency_exit(reader), ::testing::ExitedWithCode(1), "");
  EXPECT_TRUE(std::filesystem::exists(copy));
  EXPECT_EXIT(normal_exit(reader), ::testing::ExitedWithCode(0), "");
  EXPECT_FALSE(std::filesystem::exists(made));
  EXPECT_FALSE(std::filesystem::exists(copy));
  EXPECT_TRUE(std::filesystem::exists(left));
  EXPECT_TRUE(std::filesystem::exists(forgotten));
  orv_test::write_file(made, "x");
  EXPECT_EXIT(write_failure_exit(reader), ::testing::ExitedWithCode(1), "");
  EXPECT_FALSE(std::filesystem::exists(made));
}

// The exit expands the home directory to find that file; a home that cannot be expanded must
// end the program once, not send the exit through the path rules' own exit again.
TEST_F(Exits, NormalExitWithAHomeThatCannotBeExpandedStillEnds) {
  ::unsetenv("ORVNOSUCHHOME");
  reader.paths.home_dir = "$ORVNOSUCHHOME/joe";
  EXPECT_EXIT(normal_exit(reader), ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(write_failure_exit(reader), ::testing::ExitedWithCode(1), "");
}

}  // namespace
}  // namespace orv
