/*
 * Checks that a mailbox lock is made of three: an fcntl lock, a flock and a file named after the
 * mailbox with ".lock" added. Acquiring waits up to a given time for other holders and then fails
 * with EAGAIN; releasing drops all three. The tests play the other program themselves, by taking
 * one kind of lock alone or by probing the mailbox while the lock is held. The remaining cases
 * cover a mailbox replaced during the wait, dot-locks left behind, and a directory where no
 * dot-lock can be made.
 */
#include "platform/fs/mailbox_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <array>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <thread>

#include "platform/fs/dos_fs.h"
#include "tests/support/test_support.h"

namespace {

TEST(MailboxLock, ExcludesOthersUntilReleased) {
  orv_test::ScratchDir dir;
  std::string box = dir.file("mbox");
  platform::MailboxLock first, second;
  ASSERT_FALSE(first.acquire(box, std::chrono::milliseconds(0)));  // missing, not created
  EXPECT_EQ(errno, ENOENT);
  // The third argument allows a missing mailbox to be created; the same call without it failed
  // above.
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
  // Written by the waiting thread and read here only after join(), so it needs no lock of its own.
  bool got = false;
  std::thread waiter([&] {
    platform::MailboxLock lock;
    got = lock.acquire(box, std::chrono::seconds(5));
    // Read while the lock is held: the copy shows which file the waiter found under the name once
    // it had the lock.
    if (got) orv_test::write_file(box + ".seen", orv_test::read_file(box));
  });
  // Gives the waiter time to start waiting on the old file before it is replaced.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  orv_test::write_file(dir.file("new"), "new");
  // The name now leads to another inode while the writer still locks the old one. A waiter content
  // with a lock on the old inode would guard a file nobody can reach by name any more.
  ASSERT_TRUE(platform::rename_file(dir.file("new"), box));
  writer.release();
  waiter.join();
  ASSERT_TRUE(got);
  EXPECT_EQ(orv_test::read_file(box + ".seen"), "new");
}

// What another program holds on the mailbox: each kind alone must keep the lock from us.
struct OutsideHolder {
  const char* kind;
  // Takes its lock on `box`; returns what must stay open while it is held (-1 for none).
  int (*take)(const std::string& box);
};

int take_classic_fcntl(const std::string& box) {
  int fd = ::open(box.c_str(), O_RDWR);
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  // A process-owned lock, as lockf() and most delivery agents take it.
  EXPECT_EQ(fcntl(fd, F_SETLK, &fl), 0);
  return fd;
}

int take_flock(const std::string& box) {
  int fd = ::open(box.c_str(), O_RDWR);
  // Does not block, as nobody else holds the new file. A flock belongs to this open file, so it
  // also shuts out a second open in the same process.
  EXPECT_EQ(flock(fd, LOCK_EX), 0);
  return fd;
}

int take_dot_lock(const std::string& box) {
  // The pid is that of this running test, so the dot-lock counts as live and must be waited for.
  orv_test::write_file(box + ".lock", std::to_string(getpid()) + "\n");
  return -1;
}

TEST(MailboxLock, EachOfTheThreeLocksOfOthersIsWaitedFor) {
  const OutsideHolder holders[] = {
      {"fcntl", take_classic_fcntl}, {"flock", take_flock}, {"dot-lock", take_dot_lock}};
  for (const OutsideHolder& h : holders) {
    SCOPED_TRACE(h.kind);
    orv_test::ScratchDir dir;
    std::string box = dir.file("mbox");
    orv_test::write_file(box, "mail\n");
    int held = h.take(box);
    platform::MailboxLock lock;
    EXPECT_FALSE(lock.acquire(box, std::chrono::milliseconds(60)));
    EXPECT_EQ(errno, EAGAIN);
    EXPECT_FALSE(lock.held());
    // The holder lets go while we wait: we get it.
    std::thread letting_go([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      // Closing the descriptor drops the fcntl lock or the flock. The dot-lock has none (-1);
      // removing its file is what frees it.
      if (held >= 0) ::close(held);
      std::remove((box + ".lock").c_str());
    });
    EXPECT_TRUE(lock.acquire(box, std::chrono::seconds(5)));
    letting_go.join();
  }
}

TEST(MailboxLock, OthersSeeAllThreeWhileItIsHeldAndNoneAfter) {
  orv_test::ScratchDir dir;
  std::string box = dir.file("mbox");
  orv_test::write_file(box, "mail\n");
  platform::MailboxLock lock;
  ASSERT_TRUE(lock.acquire(box));
  auto others_locked_out = [&] {
    int fd = ::open(box.c_str(), O_RDWR);
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    // Process-owned fcntl locks never conflict within one process, and this probe runs in the
    // holder's own. A refusal therefore means that the mailbox lock's fcntl part is bound to an
    // open file, not to the process.
    bool fcntl_refused = fcntl(fd, F_SETLK, &fl) != 0;
    // LOCK_NB makes a held lock show as an error at once, where a plain LOCK_EX would hang the
    // test.
    bool flock_refused = flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return std::array<bool, 3>{fcntl_refused, flock_refused,
                               std::filesystem::exists(box + ".lock")};
  };
  EXPECT_EQ(others_locked_out(), (std::array<bool, 3>{true, true, true}));
  lock.release();
  EXPECT_EQ(others_locked_out(), (std::array<bool, 3>{false, false, false}));
}

TEST(MailboxLock, AStaleDotLockIsTakenOver) {
  struct Row {
    const char* name;
    std::string contents;
    long age_seconds;
    bool stale;
  };
  // A pid of a process that has ended: a child that exits at once.
  pid_t child = fork();
  if (child == 0) _exit(0);
  int status = 0;
  // Until the child is reaped its pid still belongs to a zombie, which counts as an existing
  // process.
  waitpid(child, &status, 0);
  // With a live pid, 4 * 60 = 240 seconds is kept and 6 * 60 = 360 is taken over. An empty file
  // gets far less time: 2 seconds is kept, 10 is not. A dead pid makes even a fresh file stale.
  const Row rows[] = {
      {"fresh, of a live process", std::to_string(getpid()) + "\n", 0, false},
      {"fresh, empty", "", 0, false},
      {"fresh, of a process that is gone", std::to_string(child) + "\n", 0, true},
      {"older than five minutes", std::to_string(getpid()) + "\n", 6 * 60, true},
      {"four minutes old, of a live process", std::to_string(getpid()) + "\n", 4 * 60, false},
      // Its maker died between making it and writing its pid.
      {"empty, two seconds old", "", 2, false},
      {"empty, ten seconds old", "", 10, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    orv_test::ScratchDir dir;
    std::string box = dir.file("mbox");
    orv_test::write_file(box, "mail\n");
    orv_test::write_file(box + ".lock", r.contents);
    // Sets access and modification time back by the row's age. It has to follow the write, which
    // stamps the file with the present time.
    utimbuf when{std::time(nullptr) - r.age_seconds, std::time(nullptr) - r.age_seconds};
    ASSERT_EQ(utime((box + ".lock").c_str(), &when), 0);
    platform::MailboxLock lock;
    EXPECT_EQ(lock.acquire(box, std::chrono::milliseconds(40)), r.stale);
    if (r.stale) {
      // Taking over leaves a dot-lock with our own pid in place of the old contents.
      EXPECT_EQ(orv_test::read_file(box + ".lock"), std::to_string(getpid()) + "\n");
      lock.release();
      EXPECT_FALSE(std::filesystem::exists(box + ".lock"));
    } else {
      EXPECT_EQ(orv_test::read_file(box + ".lock"), r.contents);  // left alone
    }
  }
}

TEST(MailboxLock, ADirectoryThatTakesNoNewFilesStillGetsTheFileLocks) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into a read-only directory";
  orv_test::ScratchDir dir;
  std::string spool = dir.file("spool");
  std::filesystem::create_directories(spool);
  std::string box = spool + "/joe";
  orv_test::write_file(box, "mail\n");
  // Without write permission no dot-lock can be made here, while the existing mailbox can still be
  // opened and locked.
  chmod(spool.c_str(), 0555);
  platform::MailboxLock lock;
  EXPECT_TRUE(lock.acquire(box, std::chrono::milliseconds(40)));
  platform::MailboxLock second;
  // With no dot-lock possible, the file locks alone must keep the second one out.
  EXPECT_FALSE(second.acquire(box, std::chrono::milliseconds(40)));
  lock.release();
  // Without write permission on the directory, the mailbox in it could not be deleted.
  chmod(spool.c_str(), 0755);
}

}  // namespace
