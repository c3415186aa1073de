/*
 * Takes an exclusive flock on a file by polling without blocking until a deadline, then keeps the
 * descriptor as the sign that the lock is held. Closing that descriptor is what gives the lock up.
 */
#include "platform/fs/run_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "platform/fs/dos_path.h"

namespace platform {

bool RunLock::acquire(std::string_view path, std::chrono::milliseconds wait) {
  release();
  std::string native;
  if (!system_path(path, native)) return false;  // errno EINVAL: a NUL in the name
  int fd = ::open(native.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      fd_ = fd;
      return true;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      errno = EAGAIN;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // The reason is saved because close() may change errno, which the caller reads.
  int err = errno;
  ::close(fd);
  errno = err;
  return false;
}

void RunLock::release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace platform
