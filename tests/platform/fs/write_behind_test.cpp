/*
 * Runs WriteBehind beside ordinary writes to the same descriptor and checks that the file's bytes
 * survive and that a flush failure reaches the caller through finish() and error(). The descriptor
 * belongs to the writer, so finish() comes before it is closed.
 */
#include "platform/fs/write_behind.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/fs/dos_file.h"
#include "tests/support/test_support.h"

namespace {

using platform::DosFile;
using platform::WriteBehind;

TEST(WriteBehind, AFileWrittenWhileItIsFlushedIsWhole) {
  orv_test::ScratchDir dir;
  std::string path = dir.file("t.bin");
  auto f = DosFile::create_exclusive(path, true);
  ASSERT_TRUE(f);
  std::string expected;
  {
    // The inner scope ends WriteBehind before the file is synced and closed, while its descriptor
    // is still open.
    WriteBehind behind(f->fd(), 1 << 16);
    for (int i = 0; i < 64; ++i) {
      std::string piece(50000, char('a' + i % 26));
      ASSERT_TRUE(f->puts(piece));
      expected += piece;
      // Pauses after pieces 0, 16, 32 and 48 leave time for flushing to overlap the 3,200,000
      // bytes being written.
      if (i % 16 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(behind.finish());
    EXPECT_TRUE(behind.finish());  // a second finish is harmless
  }
  ASSERT_TRUE(f->sync());
  ASSERT_TRUE(f->close());
  EXPECT_TRUE(orv_test::read_file(path) == expected);
}

TEST(WriteBehind, AFailedFlushIsReportedByFinish) {
  // A descriptor that can be looked at but not flushed.
  orv_test::ScratchDir dir;
  std::string path = dir.file("t.bin");
  orv_test::write_file(path, std::string(100, 'x'));
  int fd = open(path.c_str(), O_PATH);
  ASSERT_GE(fd, 0);
  WriteBehind behind(fd, 10);
  EXPECT_FALSE(behind.finish());
  EXPECT_EQ(behind.error(), EBADF);
  close(fd);
}

}  // namespace
