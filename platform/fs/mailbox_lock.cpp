#include "platform/fs/mailbox_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "platform/fs/dos_path.h"

namespace platform {

namespace {

bool try_lock(int fd) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 0;  // the whole file, however long it grows
  return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// True when `fd` is still the file that `native` names (not replaced by a rename).
bool still_named(int fd, const std::string& native) {
  struct stat by_fd, by_name;
  if (fstat(fd, &by_fd) != 0 || stat(native.c_str(), &by_name) != 0) return false;
  return by_fd.st_dev == by_name.st_dev && by_fd.st_ino == by_name.st_ino;
}

}  // namespace

MailboxLock::MailboxLock(MailboxLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

MailboxLock& MailboxLock::operator=(MailboxLock&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

bool MailboxLock::acquire(std::string_view path, std::chrono::milliseconds wait, bool create) {
  release();
  std::string native = native_path(path);
  auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    int fd = ::open(native.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0600);
    if (fd < 0) return false;
    bool locked = false;
    while (!(locked = try_lock(fd))) {
      if (errno != EAGAIN && errno != EACCES && errno != EINTR) break;
      if (std::chrono::steady_clock::now() >= deadline) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!locked) {
      int err = (errno == EACCES) ? EAGAIN : errno;
      ::close(fd);
      errno = err;
      return false;
    }
    if (still_named(fd, native)) {
      fd_ = fd;
      return true;
    }
    // The file was replaced while we waited: lock the one the name now stands for.
    ::close(fd);
    if (std::chrono::steady_clock::now() >= deadline) {
      errno = EAGAIN;
      return false;
    }
  }
}

void MailboxLock::release() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

}  // namespace platform
