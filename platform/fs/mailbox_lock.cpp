#include "platform/fs/mailbox_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <set>
#include <thread>

#include "platform/fs/dos_path.h"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto poll_interval = std::chrono::milliseconds(10);

bool try_fcntl_lock(int fd) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 0;  // the whole file, however long it grows
  return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

bool try_flock(int fd) { return flock(fd, LOCK_EX | LOCK_NB) == 0; }

bool busy(int err) { return err == EAGAIN || err == EACCES || err == EINTR || err == EWOULDBLOCK; }

// Retries `attempt` until it succeeds or `deadline` passes; false with errno set.
template <typename Attempt>
bool wait_for(Attempt attempt, Clock::time_point deadline) {
  for (;;) {
    if (attempt()) return true;
    if (!busy(errno)) return false;
    if (Clock::now() >= deadline) {
      errno = EAGAIN;
      return false;
    }
    std::this_thread::sleep_for(poll_interval);
  }
}

// True when `fd` is still the file that `native` names (not replaced by a rename).
bool still_named(int fd, const std::string& native) {
  struct stat by_fd, by_name;
  if (fstat(fd, &by_fd) != 0 || stat(native.c_str(), &by_name) != 0) return false;
  return by_fd.st_dev == by_name.st_dev && by_fd.st_ino == by_name.st_ino;
}

// A dot-lock left by a program that is gone: old, or naming a process that no longer runs.
bool stale_dot_lock(const std::string& name) {
  struct stat st;
  if (stat(name.c_str(), &st) != 0) return errno == ENOENT;  // gone meanwhile: try again
  if (std::time(nullptr) - st.st_mtime >
      std::chrono::duration_cast<std::chrono::seconds>(dot_lock_stale_after).count())
    return true;
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  char text[24] = {0};
  ssize_t got = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  // Its maker writes its pid at once: empty for longer than that, it died in between.
  if (got == 0)
    return std::time(nullptr) - st.st_mtime >
           std::chrono::duration_cast<std::chrono::seconds>(empty_dot_lock_stale_after).count();
  if (got < 0) return false;
  char* end = nullptr;
  long pid = std::strtol(text, &end, 10);
  if (pid <= 0 || end == text || (*end != '\n' && *end != '\0')) return false;
  return kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

enum class DotLock { made, not_possible, failed };

// Makes `name` appear with this process's pid already in it: a nameless file, written, then
// linked under the name (which fails with EEXIST while another holds it). A program killed at
// any moment then leaves no empty dot-lock. 1 made, 0 held by another (errno EEXIST), -1 when
// the file system cannot do it this way (errno says why).
int link_dot_lock(const std::string& name) {
  std::string dir = name.substr(0, name.find_last_of('/') + 1);
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  std::string pid = std::to_string(getpid()) + "\n";
  bool written = ::write(fd, pid.data(), pid.size()) == ssize_t(pid.size());
  std::string self = "/proc/self/fd/" + std::to_string(fd);
  int linked =
      written ? ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) : -1;
  int err = errno;
  ::close(fd);
  errno = err;
  if (linked == 0) return 1;
  return err == EEXIST ? 0 : -1;
}

// Makes the dot-lock file `name`, waiting for its holder until `deadline`.
DotLock make_dot_lock(const std::string& name, Clock::time_point deadline) {
  for (;;) {
    int linked = link_dot_lock(name);
    if (linked == 1) return DotLock::made;
    int fd = linked == 0
                 ? -1
                 : ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
      std::string pid = std::to_string(getpid()) + "\n";
      bool written = ::write(fd, pid.data(), pid.size()) == ssize_t(pid.size());
      ::close(fd);
      if (written) return DotLock::made;
      ::unlink(name.c_str());
      return DotLock::failed;
    }
    if (errno == EACCES || errno == EPERM || errno == EROFS) return DotLock::not_possible;
    if (errno != EEXIST) return DotLock::failed;
    if (stale_dot_lock(name)) {
      ::unlink(name.c_str());
      continue;
    }
    if (Clock::now() >= deadline) {
      errno = EAGAIN;
      return DotLock::failed;
    }
    std::this_thread::sleep_for(poll_interval);
  }
}

// Dot-locks held by this process: a program that ends through exit() without unwinding (the
// reader's exits) must not leave them behind for five minutes.
std::mutex held_mutex;
std::set<std::string>& held_dot_locks() {
  static auto* held = new std::set<std::string>;
  return *held;
}

void remove_held_dot_locks() {
  std::lock_guard<std::mutex> hold(held_mutex);
  for (const std::string& name : held_dot_locks()) ::unlink(name.c_str());
  held_dot_locks().clear();
}

void note_held(const std::string& name) {
  static std::once_flag registered;
  std::call_once(registered, [] { std::atexit(remove_held_dot_locks); });
  std::lock_guard<std::mutex> hold(held_mutex);
  held_dot_locks().insert(name);
}

void forget_held(const std::string& name) {
  std::lock_guard<std::mutex> hold(held_mutex);
  held_dot_locks().erase(name);
}

}  // namespace

std::string dot_lock_name(const std::string& native_mailbox) { return native_mailbox + ".lock"; }

MailboxLock::MailboxLock(MailboxLock&& other) noexcept
    : fd_(other.fd_), dot_lock_(std::move(other.dot_lock_)) {
  other.fd_ = -1;
  other.dot_lock_.clear();
}

MailboxLock& MailboxLock::operator=(MailboxLock&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = other.fd_;
    dot_lock_ = std::move(other.dot_lock_);
    other.fd_ = -1;
    other.dot_lock_.clear();
  }
  return *this;
}

bool MailboxLock::acquire(std::string_view path, std::chrono::milliseconds wait, bool create) {
  release();
  std::string native;
  if (!system_path(path, native)) return false;
  auto deadline = Clock::now() + wait;
  for (;;) {
    int fd = ::open(native.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0600);
    if (fd < 0) return false;
    std::string dot = dot_lock_name(native);
    DotLock dotted = make_dot_lock(dot, deadline);
    bool locked = dotted != DotLock::failed &&
                  wait_for([fd] { return try_fcntl_lock(fd); }, deadline) &&
                  wait_for([fd] { return try_flock(fd); }, deadline);
    if (!locked) {
      int err = errno;
      ::close(fd);
      if (dotted == DotLock::made) ::unlink(dot.c_str());
      errno = err;
      return false;
    }
    if (still_named(fd, native)) {
      fd_ = fd;
      if (dotted == DotLock::made) {
        dot_lock_ = dot;
        note_held(dot);
      }
      return true;
    }
    // The file was replaced while we waited: lock the one the name now stands for.
    ::close(fd);
    if (dotted == DotLock::made) ::unlink(dot.c_str());
    if (Clock::now() >= deadline) {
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
  if (!dot_lock_.empty()) {
    ::unlink(dot_lock_.c_str());
    forget_held(dot_lock_);
    dot_lock_.clear();
  }
}

}  // namespace platform
