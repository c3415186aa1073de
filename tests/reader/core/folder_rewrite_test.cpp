#include "reader/core/folder_rewrite.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/fs/mailbox_lock.h"
#include "tests/support/test_support.h"

namespace orv {
namespace {

TEST(FolderRewrite, ReplacesTheFolderInOneStep) {
  orv_test::ScratchDir dir;
  std::string folder = dir.file("folder");
  orv_test::write_file(folder, "old\n");
  FolderRewrite rewrite(folder);
  ASSERT_TRUE(rewrite.lock_and_check(4));
  ASSERT_TRUE(rewrite.create_temp());
  EXPECT_EQ(std::filesystem::path(rewrite.temp_name()).parent_path(), dir.path());
  rewrite.out().puts("new\r\n");
  EXPECT_EQ(orv_test::read_file(folder), "old\n");  // untouched until the commit
  ASSERT_TRUE(rewrite.commit());
  EXPECT_EQ(orv_test::read_file(folder), "new\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(FolderRewrite, AGrownFolderOrAHeldLockIsRefused) {
  orv_test::ScratchDir dir;
  std::string folder = dir.file("folder");
  orv_test::write_file(folder, "old\nappended\n");
  EXPECT_FALSE(FolderRewrite(folder).lock_and_check(4));

  platform::MailboxLock spooler;
  ASSERT_TRUE(spooler.acquire(folder));
  EXPECT_FALSE(FolderRewrite(folder, std::chrono::milliseconds(100)).lock_and_check(13));
  spooler.release();
  EXPECT_TRUE(FolderRewrite(folder, std::chrono::milliseconds(100)).lock_and_check(13));
  // A folder that does not exist yet counts as empty.
  EXPECT_TRUE(FolderRewrite(dir.file("missing")).lock_and_check(0));
}

TEST(FolderRewrite, AnAbandonedRewriteLeavesNoTemporaryFile) {
  orv_test::ScratchDir dir;
  std::string folder = dir.file("folder");
  orv_test::write_file(folder, "old\n");
  {
    FolderRewrite rewrite(folder);
    ASSERT_TRUE(rewrite.create_temp());
    rewrite.out().puts("half");
  }
  EXPECT_EQ(orv_test::read_file(folder), "old\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

}  // namespace
}  // namespace orv
