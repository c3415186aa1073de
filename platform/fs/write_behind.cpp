#include "platform/fs/write_behind.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace platform {

namespace {

// How often the helper looks at the file's size.
constexpr std::chrono::milliseconds poll_interval(5);

}  // namespace

WriteBehind::WriteBehind(int fd, int64_t step) : fd_(fd), step_(step > 0 ? step : 1) {
  helper_ = std::thread([this] { run(); });
}

bool WriteBehind::finish() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  if (helper_.joinable()) helper_.join();
  return error_ == 0;
}

void WriteBehind::run() {
  int64_t flushed = 0;
  std::unique_lock<std::mutex> lock(mutex_);
  // The size is looked at once more after finish() was called, so that what was written
  // before it is never left out for want of a look.
  for (;;) {
    struct stat st;
    if (fstat(fd_, &st) == 0 && st.st_size - flushed >= step_) {
      lock.unlock();
      int error = fdatasync(fd_) == 0 ? 0 : errno;
      lock.lock();
      if (error != 0) {
        error_ = error;
        return;
      }
      flushed = st.st_size;
      continue;
    }
    if (stopping_) return;
    wake_.wait_for(lock, poll_interval);
  }
}

}  // namespace platform
