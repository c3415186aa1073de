/*
 * Checks how a program name becomes a path. find_program tries a list of directories in order and
 * returns 0 with the path, 2 when nothing is found, or 11 when a file is there but cannot be run;
 * the last test checks the directory list itself. Scripts in two scratch directories serve as the
 * programs.
 */
#include "platform/process/program_search.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/platform/process/script_files.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using orv_test::ScratchDir;
using orv_test::write_script;
using platform::find_program;

class ProgramSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    first_ = dir_.file("first");
    second_ = dir_.file("second");
    fs::create_directory(first_);
    fs::create_directory(second_);
  }
  int find(const std::string& name) {
    // Emptied first so that a path left from an earlier search cannot satisfy a later check.
    found_.clear();
    return find_program(name, {first_, second_}, found_);
  }

  ScratchDir dir_;
  std::string first_, second_, found_;
};

TEST_F(ProgramSearchTest, FirstDirectoryHoldingTheProgramWins) {
  write_script(first_ + "/prog", "exit 0");
  write_script(second_ + "/prog", "exit 0");
  write_script(second_ + "/only2", "exit 0");
  EXPECT_EQ(find("prog"), 0);
  EXPECT_EQ(found_, first_ + "/prog");
  EXPECT_EQ(find("only2"), 0);
  EXPECT_EQ(found_, second_ + "/only2");
}

TEST_F(ProgramSearchTest, ExeIsDroppedOnlyWhenNoSuchFileExists) {
  write_script(first_ + "/tarvplay", "exit 0");
  write_script(second_ + "/both.exe", "exit 0");
  write_script(second_ + "/both", "exit 0");
  EXPECT_EQ(find("tarvplay.exe"), 0);
  EXPECT_EQ(found_, first_ + "/tarvplay");
  EXPECT_EQ(find("TARVPLAY.EXE"), 0);  // DOS names are case-blind
  EXPECT_EQ(found_, first_ + "/tarvplay");
  // The exact name wins over the stripped one, though both exist in the same directory.
  EXPECT_EQ(find("both.exe"), 0);
  EXPECT_EQ(found_, second_ + "/both.exe");
  EXPECT_EQ(find("tarvplay.ex"), 2);
  EXPECT_EQ(find(".exe"), 2);
}

// An unusable file does not stop the search: data is found in the second directory. text has no
// runnable copy and gives 11, while a directory counts as not found and gives 2.
TEST_F(ProgramSearchTest, FilesThatCannotRunAreSkippedAndReported) {
  write_script(first_ + "/data", "exit 0", /*executable=*/false);
  write_script(second_ + "/data", "exit 0");
  write_script(first_ + "/text", "exit 0", /*executable=*/false);
  fs::create_directory(first_ + "/dir");
  EXPECT_EQ(find("data"), 0);
  EXPECT_EQ(found_, second_ + "/data");
  EXPECT_EQ(find("text"), 11);
  EXPECT_EQ(find("dir"), 2);
  EXPECT_EQ(find("missing"), 2);
  EXPECT_EQ(find(""), 2);
}

TEST_F(ProgramSearchTest, NamesWithADirectoryAreNotSearched) {
  write_script(second_ + "/prog", "exit 0");
  // Maps drive r: to the scratch directory, so the DOS path below resolves to second/prog inside
  // it.
  setenv("ORV_DRIVE_R", dir_.path().c_str(), 1);
  EXPECT_EQ(find("r:\\SECOND\\prog.exe"), 0);
  EXPECT_EQ(found_, second_ + "/prog");
  EXPECT_EQ(find(second_ + "/prog"), 0);
  // second holds a prog, but a name with a directory is looked up just where it says.
  EXPECT_EQ(find("r:\\first\\prog"), 2);
  unsetenv("ORV_DRIVE_R");
}

TEST(ProgramSearchDirectoriesTest, ProgramDirectoryThenPathThenCurrentDirectory) {
  EXPECT_EQ(fs::canonical(platform::program_directory()), fs::canonical(orv_test::bin_dir()));
  std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", "/p/one::/p/two", 1);
  std::vector<std::string> dirs = platform::program_search_directories();
  // PATH is put back before the assertions, which may leave the test early. The empty entry
  // between the colons adds no directory, hence 4 and not 5.
  setenv("PATH", saved.c_str(), 1);
  ASSERT_EQ(dirs.size(), 4u);
  EXPECT_EQ(dirs[0], platform::program_directory());
  EXPECT_EQ(dirs[1], "/p/one");
  EXPECT_EQ(dirs[2], "/p/two");
  EXPECT_EQ(fs::path(dirs[3]), fs::current_path());
}

}  // namespace
