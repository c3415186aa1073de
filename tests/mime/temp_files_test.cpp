/*
 * Checks how temporary names are numbered, which directory they go to, and that creating a file
 * takes neither an existing name nor a link.
 */
#include "mime/temp_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/fs/dos_file.h"
#include "platform/fs/dos_fs.h"
#include "tests/mime/mime_test_support.h"

namespace {

using mime_test::ScopedEnv;

TEST(TempNamesTest, NamesAndNumbers) {
  mime::TempNames names;
  names.init("C:\\TEMP\\");  // one trailing separator removed
  EXPECT_EQ(names.next("gif"), "C:\\TEMP\\tarvt000.gif");
  EXPECT_EQ(names.next(), "C:\\TEMP\\tarvt001");
  // A new init starts again at 000. The directory loses its slash and is joined with a backslash.
  names.init("/tmp/");
  EXPECT_EQ(names.next(), "/tmp\\tarvt000");
  // These 999 calls use up 001 to 999, so the next name grows to four digits.
  for (int i = 1; i < 1000; ++i) names.next();
  EXPECT_EQ(names.next("txt"), "/tmp\\tarvt1000.txt");
}

TEST(TempNamesTest, DirectoryFromTempOrTheCurrentDirectory) {
  mime::TempNames names;
  {
    ScopedEnv env("TEMP", "/var/tmp/");
    ASSERT_TRUE(names.init());
    EXPECT_EQ(names.directory(), "/var/tmp");
  }
  // The first setting ended with its block, so this one starts from the original environment.
  ScopedEnv env("TEMP", nullptr);
  ASSERT_TRUE(names.init());
  EXPECT_EQ(names.directory(), platform::current_directory());
}

TEST(TempNamesTest, CreateSkipsExistingNamesAndIsPrivate) {
  orv_test::ScratchDir dir;
  mime::TempNames names;
  names.init(dir.path());
  orv_test::write_file(dir.file("tarvt000.gif"), "someone else's");
  // The link points to a file that does not exist. A check that follows links would take the name
  // as free and then create the target.
  ASSERT_EQ(symlink(dir.file("target").c_str(), dir.file("tarvt001.gif").c_str()), 0);
  std::string name;
  auto f = names.create("gif", name);
  ASSERT_TRUE(f);
  EXPECT_EQ(name, dir.path() + "\\tarvt002.gif");
  f->write("ours");
  ASSERT_TRUE(f->close());
  EXPECT_EQ(orv_test::read_file(dir.file("tarvt000.gif")), "someone else's");
  EXPECT_FALSE(std::filesystem::exists(dir.file("target")));  // the link was not followed
  struct stat st;
  ASSERT_EQ(stat(dir.file("tarvt002.gif").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(TempNamesTest, CreateFailsInADirectoryThatIsNotThere) {
  mime::TempNames names;
  names.init("/nonexistent/dir");
  std::string name;
  EXPECT_FALSE(names.create(std::nullopt, name));
}

}  // namespace
