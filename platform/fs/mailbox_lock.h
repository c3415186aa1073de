#pragma once
// Advisory lock on a whole mailbox file, shared by the programs that append to the incoming
// mailbox and those that copy or rewrite it.
//
// The lock is an open-file-description record lock, so closing some other descriptor of the same
// file in this process does not drop it. When the mailbox is replaced by rename while a waiter
// waits, the waiter notices that its descriptor no longer names the file and locks the new one.

#include <chrono>
#include <string>
#include <string_view>

namespace platform {

class MailboxLock {
 public:
  MailboxLock() = default;
  ~MailboxLock() { release(); }
  MailboxLock(MailboxLock&& other) noexcept;
  MailboxLock& operator=(MailboxLock&& other) noexcept;
  MailboxLock(const MailboxLock&) = delete;
  MailboxLock& operator=(const MailboxLock&) = delete;

  // Waits up to `wait` for the lock. With `create`, a missing mailbox is created (mode 0600).
  // False with errno set (EAGAIN when the wait ran out, ENOENT when missing and not created).
  bool acquire(std::string_view path, std::chrono::milliseconds wait = std::chrono::seconds(30),
               bool create = false);
  void release();
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace platform
