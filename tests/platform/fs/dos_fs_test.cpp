#include "platform/fs/dos_fs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <thread>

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
  found.clear();
  ASSERT_TRUE(platform::list_directory(dir.path(), "*.*", found));
  EXPECT_EQ(found.size(), 5u);
  EXPECT_FALSE(platform::list_directory(dir.file("none"), "*.*", found));
}

TEST(MailboxLock, ExcludesOthersUntilReleased) {
  orv_test::ScratchDir dir;
  std::string box = dir.file("mbox");
  platform::MailboxLock first, second;
  ASSERT_FALSE(first.acquire(box, std::chrono::milliseconds(0)));  // missing, not created
  EXPECT_EQ(errno, ENOENT);
  ASSERT_TRUE(first.acquire(box, std::chrono::milliseconds(0), true));
  EXPECT_FALSE(second.acquire(box, std::chrono::milliseconds(50)));
  EXPECT_EQ(errno, EAGAIN);
  first.release();
  EXPECT_TRUE(second.acquire(box, std::chrono::milliseconds(50)));
}

TEST(MailboxLock, WaiterFollowsAFolderReplacedByRename) {
  orv_test::ScratchDir dir;
  std::string box = dir.file("mbox");
  orv_test::write_file(box, "old");
  platform::MailboxLock writer;
  ASSERT_TRUE(writer.acquire(box));
  bool got = false;
  std::thread waiter([&] {
    platform::MailboxLock lock;
    got = lock.acquire(box, std::chrono::seconds(5));
    if (got) orv_test::write_file(box + ".seen", orv_test::read_file(box));
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  orv_test::write_file(dir.file("new"), "new");
  ASSERT_TRUE(platform::rename_file(dir.file("new"), box));
  writer.release();
  waiter.join();
  ASSERT_TRUE(got);
  EXPECT_EQ(orv_test::read_file(box + ".seen"), "new");
}

}  // namespace
