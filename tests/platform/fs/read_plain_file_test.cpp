/*
 * Checks that read_plain_file returns a regular file's bytes whole and fails, leaving the text
 * empty, for a symbolic link, a directory, a FIFO and a missing name.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/fs/dos_fs.h"
#include "tests/support/test_support.h"

namespace {

TEST(ReadPlainFile, ReadsAPlainFileAndRefusesALinkOrADirectory) {
  orv_test::ScratchDir dir;
  // The length 21 is given because the nul would otherwise end the literal after 9 characters.
  orv_test::write_file(dir.file("plain"), std::string("two\nlines\0with a nul\n", 21));
  orv_test::write_file(dir.file("elsewhere"), "not for you\n");
  std::filesystem::create_symlink(dir.file("elsewhere"), dir.file("link"));
  std::filesystem::create_directory(dir.file("folder"));
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);

  std::string text = "left over";
  EXPECT_TRUE(platform::read_plain_file(dir.file("plain"), text));
  EXPECT_EQ(text, std::string("two\nlines\0with a nul\n", 21));
  for (const char* name : {"link", "folder", "fifo", "missing"}) {
    // Refilled each time so that the emptiness check proves the failing call cleared it.
    text = "left over";
    EXPECT_FALSE(platform::read_plain_file(dir.file(name), text)) << name;
    EXPECT_EQ(text, "") << name;
  }
}

}  // namespace
