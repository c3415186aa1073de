/*
 * Runs the platform's file calls against real files in a scratch directory that each test makes
 * for itself, then checks the result through a second call or a helper read. A call reports
 * failure by returning false or null, and the reason is read from errno straight afterwards,
 * before anything else can change it. The last test drives the calls from one table, giving each a
 * path with a NUL byte inside, and then checks that the files named by the cut path are untouched.
 */
#include "platform/fs/dos_fs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/fs/dos_file.h"
#include "platform/fs/mailbox_lock.h"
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
  // C0000002 is made before C0000001, so the order checked below cannot come from the order of
  // creation. Each file holds its own name.
  for (const char* name : {"C0000002", "D0000002", "C0000001", "seqf"}) {
    orv_test::write_file(dir.file(name), name);
  }
  ASSERT_TRUE(platform::make_directory(dir.file("sub")));
  ASSERT_TRUE(platform::make_directory(dir.file("sub")));  // already there is fine
  std::vector<platform::DirEntry> found;
  ASSERT_TRUE(platform::list_directory(dir.path(), "C*", found));
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].name, "C0000001");
  EXPECT_EQ(found[1].name, "C0000002");
  // Emptied so that the two names found above cannot count towards the next total.
  found.clear();
  ASSERT_TRUE(platform::list_directory(dir.path(), "*.*", found));
  // The four files and "sub" make five. As in DOS, "*.*" also matches names without a dot, and the
  // entries "." and ".." are not listed.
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
  // One inode behind both names shows a hard link, not a copy.
  EXPECT_EQ(a.inode, b.inode);
  // Unlike rename_file, link_file does not replace an existing target.
  EXPECT_FALSE(platform::link_file(dir.file("a"), dir.file("b")));
  EXPECT_EQ(errno, EEXIST);
  ASSERT_EQ(::symlink(dir.file("a").c_str(), dir.file("l").c_str()), 0);
  // The symbolic link leads to a plain file, yet it is refused: the name itself is judged, not
  // what it points to.
  EXPECT_FALSE(platform::link_file(dir.file("l"), dir.file("c")));
  EXPECT_EQ(errno, EINVAL);
  EXPECT_FALSE(platform::link_file(dir.path(), dir.file("d")));
  EXPECT_EQ(errno, EINVAL);
  EXPECT_FALSE(platform::file_exists(dir.file("c")));
}

}  // namespace

// A path holding a NUL byte would reach the system cut there and name what comes before it:
// here a file and a directory that each call would otherwise act on.
TEST(DosFs, EveryCallRefusesAPathHoldingANulByte) {
  orv_test::ScratchDir dir;
  std::string file = dir.file("kept"), subdir = dir.file("kept-dir");
  orv_test::write_file(file, "mail");
  ASSERT_EQ(::mkdir(subdir.c_str(), 0700), 0);
  // The explicit length keeps what follows the NUL: one NUL and the five characters "/snd0" make
  // 6. Without it the literal would end at its first byte and the path would be plain "kept".
  std::string to_file = file + std::string("\0/snd0", 6);
  std::string to_dir = subdir + std::string("\0\\", 2);
  std::string other = dir.file("other");
  orv_test::write_file(other, "other");

  struct Call {
    const char* name;
    std::function<bool()> call;
  };
  platform::FileStat st;
  std::string contents;
  std::vector<platform::DirEntry> entries;
  platform::MailboxLock lock;
  // The lambdas hold references and nothing runs until the loop below. Where a call takes two
  // paths, the other one is usable, so only the NUL can be the cause of the refusal.
  const Call calls[] = {
      {"file_exists", [&] { return platform::file_exists(to_file); }},
      {"stat_file", [&] { return platform::stat_file(to_file, st); }},
      {"remove_file", [&] { return platform::remove_file(to_file); }},
      {"remove_file dir", [&] { return platform::remove_file(to_dir); }},
      {"rename_file from", [&] { return platform::rename_file(to_file, other); }},
      {"rename_file to", [&] { return platform::rename_file(other, to_file); }},
      {"link_file from", [&] { return platform::link_file(to_file, dir.file("l")); }},
      {"link_file to", [&] { return platform::link_file(other, to_file); }},
      {"make_directory", [&] { return platform::make_directory(to_dir); }},
      {"truncate_file", [&] { return platform::truncate_file(to_file, 0); }},
      {"read_plain_file", [&] { return platform::read_plain_file(to_file, contents); }},
      {"may_write_file", [&] { return platform::may_write_file(to_file); }},
      {"sync_directory_of", [&] { return platform::sync_directory_of(to_file); }},
      {"list_directory", [&] { return platform::list_directory(to_dir, "*.*", entries); }},
      {"change_directory", [&] { return platform::change_directory(to_dir); }},
      {"open r", [&] { return platform::DosFile::open(to_file, "r") != nullptr; }},
      {"open w", [&] { return platform::DosFile::open(to_file, "w") != nullptr; }},
      {"open a", [&] { return platform::DosFile::open(to_file, "ab") != nullptr; }},
      {"create_exclusive",
       [&] { return platform::DosFile::create_exclusive(to_dir, true) != nullptr; }},
      {"lock", [&] { return lock.acquire(to_file, std::chrono::milliseconds(0), true); }},
  };
  std::string cwd = platform::current_directory();
  for (const Call& c : calls) {
    // Cleared for each call, so that EINVAL left by the row before cannot pass for this one's.
    errno = 0;
    EXPECT_FALSE(c.call()) << c.name;
    EXPECT_EQ(errno, EINVAL) << c.name;
  }
  // From here on the side effects are checked: a change_directory that took the cut path would
  // have moved the whole process.
  EXPECT_EQ(platform::current_directory(), cwd);
  // Truncating, opening with "w" or renaming onto the cut path would have changed this text.
  EXPECT_EQ(orv_test::read_file(file), "mail");
  EXPECT_EQ(orv_test::read_file(other), "other");
  struct stat dir_st;
  EXPECT_EQ(::stat(subdir.c_str(), &dir_st), 0);
  // A lock taken on the cut path would have involved this dot-lock name.
  EXPECT_FALSE(platform::file_exists(file + ".lock"));
  EXPECT_FALSE(platform::file_exists(dir.file("l")));
}
