/*
 * Runs the file system helpers on scratch directories and checks both their results and the errno
 * they leave on failure. Each test creates the files it needs, so none depends on another having
 * run.
 */
#include "platform/fs/dos_fs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "tests/support/test_support.h"

namespace {

TEST(DosFs, StatRenameRemoveAndErrors) {
  orv_test::ScratchDir dir;
  std::string a = dir.file("a"), b = dir.file("b");
  orv_test::write_file(a, "12345");
  platform::FileStat st;
  ASSERT_TRUE(platform::stat_file(a, st));
  EXPECT_EQ(st.size, 5u);
  EXPECT_FALSE(st.is_directory);
  orv_test::write_file(b, "old");
  ASSERT_TRUE(platform::rename_file(a, b));  // replaces the target
  EXPECT_EQ(orv_test::read_file(b), "12345");
  EXPECT_FALSE(platform::file_exists(a));
  ASSERT_TRUE(platform::remove_file(b));
  EXPECT_FALSE(platform::remove_file(b));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(platform::errno_name(ENOENT), "ENOENT");
  EXPECT_EQ(platform::errno_description(ENOENT), "No such file or directory");
}

TEST(DosFs, ListsDirectoryByPattern) {
  orv_test::ScratchDir dir;
  for (const char* name : {"C0000002", "D0000002", "C0000001", "seqf"}) {
    orv_test::write_file(dir.file(name), name);
  }
  ASSERT_TRUE(platform::make_directory(dir.file("sub")));
  ASSERT_TRUE(platform::make_directory(dir.file("sub")));  // already there is fine
  std::vector<platform::DirEntry> found;
  ASSERT_TRUE(platform::list_directory(dir.path(), "C*", found));
  ASSERT_EQ(found.size(), 2u);
  // C0000002 was created before C0000001, so the order expected here is that of the names, not of
  // creation.
  EXPECT_EQ(found[0].name, "C0000001");
  EXPECT_EQ(found[1].name, "C0000002");
  found.clear();
  ASSERT_TRUE(platform::list_directory(dir.path(), "*.*", found));
  // Four files and the directory "sub" make five. "*.*" also takes names without a dot, and the
  // entries "." and ".." are not reported.
  EXPECT_EQ(found.size(), 5u);
  EXPECT_FALSE(platform::list_directory(dir.file("none"), "*.*", found));
}

TEST(DosFs, LinksPlainFilesOnly) {
  orv_test::ScratchDir dir;
  orv_test::write_file(dir.file("a"), "text");
  ASSERT_TRUE(platform::link_file(dir.file("a"), dir.file("b")));
  platform::FileStat a, b;
  ASSERT_TRUE(platform::stat_file(dir.file("a"), a));
  ASSERT_TRUE(platform::stat_file(dir.file("b"), b));
  // Equal inodes show that b is a second name for the same file and not a copy.
  EXPECT_EQ(a.inode, b.inode);
  // Unlike rename_file, link_file does not replace a target that exists.
  EXPECT_FALSE(platform::link_file(dir.file("a"), dir.file("b")));
  EXPECT_EQ(errno, EEXIST);
  ASSERT_EQ(::symlink(dir.file("a").c_str(), dir.file("l").c_str()), 0);
  // The symbolic link is refused even though it points to a plain file.
  EXPECT_FALSE(platform::link_file(dir.file("l"), dir.file("c")));
  EXPECT_EQ(errno, EINVAL);
  EXPECT_FALSE(platform::link_file(dir.path(), dir.file("d")));
  EXPECT_EQ(errno, EINVAL);
  EXPECT_FALSE(platform::file_exists(dir.file("c")));
}

}  // namespace
