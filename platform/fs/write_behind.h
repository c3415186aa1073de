#pragma once
// Puts a file on disk behind the program that writes it: a helper thread flushes what has
// been written (fdatasync) each time some megabytes more are there, so that the writer's own
// final sync finds little left. On a disk whose cost is in the flush itself (a virtual disk
// backed by the host's page cache) starting write-back alone does not shorten that sync; the
// flush has to run while the writer is still busy.
//
// The writer's final sync stays what makes the data safe. A failure the helper saw is kept
// for finish(): it shares the file's description, and the system reports a write-back error
// to a description only once.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace platform {

class WriteBehind {
 public:
  // Flushes each time the file has grown by `step` bytes since the last flush. `fd` stays open
  // until finish() or the destructor returned.
  explicit WriteBehind(int fd, int64_t step = int64_t(16) << 20);
  ~WriteBehind() { finish(); }
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  // Stops the helper; false when one of its flushes failed, error() then telling why.
  bool finish();
  int error() const { return error_; }

 private:
  void run();

  int fd_;
  int64_t step_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  int error_ = 0;
  std::thread helper_;
};

}  // namespace platform
