#pragma once
// An exclusive lock on a small file of its own, held by one run of a program at a time (one
// fetch into a mailbox): a flock lock, which the system lets go of when the holder ends in any
// way, killed too, so it is never stale.
//
// acquire() waits up to `wait`; false with errno set (EAGAIN when another run holds it).

#include <chrono>
#include <string>
#include <string_view>

namespace platform {

class RunLock {
 public:
  RunLock() = default;
  ~RunLock() { release(); }
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;

  // The file is made (mode 0600) when missing, and left in place afterwards.
  bool acquire(std::string_view path, std::chrono::milliseconds wait);
  void release();
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};
}  // namespace platform
