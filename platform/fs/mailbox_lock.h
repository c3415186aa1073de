#pragma once
// Advisory lock on a whole mailbox file, shared by the programs that append to the incoming
// mailbox and those that copy or rewrite it, taken the way Linux delivery agents and mail
// readers take theirs, so that each waits for the others: a `NAME.lock` dot-lock file (made
// exclusively; one older than five minutes, empty for more than five seconds, or naming a
// process of this machine that is gone, is stale and removed), an fcntl lock and a flock lock on
// the file itself.
//
// The fcntl lock is an open-file-description lock, so closing some other descriptor of the same
// file in this process does not drop it; it still excludes the classic fcntl locks of others.
// When the mailbox is replaced by rename while a waiter waits, the waiter notices that its
// descriptor no longer names the file and locks the new one. A directory that takes no new
// files (a system mail directory) gets no dot-lock; the two file locks still hold.

#include <chrono>
#include <string>
#include <string_view>

namespace platform {

// A dot-lock older than this is taken to be left by a program that died.
inline constexpr std::chrono::minutes dot_lock_stale_after{5};
// An empty dot-lock (its maker died before writing its pid) older than this is stale.
inline constexpr std::chrono::seconds empty_dot_lock_stale_after{5};

class MailboxLock {
 public:
  MailboxLock() = default;
  ~MailboxLock() { release(); }
  MailboxLock(MailboxLock&& other) noexcept;
  MailboxLock& operator=(MailboxLock&& other) noexcept;
  MailboxLock(const MailboxLock&) = delete;
  MailboxLock& operator=(const MailboxLock&) = delete;

  // Waits up to `wait` for all three locks. With `create`, a missing mailbox is created (mode
  // 0600). False with errno set (EAGAIN when the wait ran out, ENOENT when missing and not
  // created); nothing is held then.
  bool acquire(std::string_view path, std::chrono::milliseconds wait = std::chrono::seconds(30),
               bool create = false);
  void release();
  bool held() const { return fd_ >= 0; }
  // The descriptor the locks are on (open for reading and writing), or -1.
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
  std::string dot_lock_;  // the dot-lock file this object made; empty when none
};

// The dot-lock file name of a mailbox (a native path).
std::string dot_lock_name(const std::string& native_mailbox);

}  // namespace platform
