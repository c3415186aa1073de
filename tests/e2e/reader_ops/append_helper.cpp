// A delivery agent that takes one kind of lock only, as some do, for the fault tests:
//
//   append_helper FOLDER fcntl|flock|dotlock COUNT TAG
//
// appends COUNT messages to FOLDER, each under an fcntl (lockf-style) or a flock lock, or only
// the dot-lock FOLDER.lock (holding its pid; one naming a process that is gone, or empty and
// older than two seconds, is stale), that
// it waits for, with a short pause between them. Message k is append_helper_message(TAG, k).

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "tests/e2e/reader_ops/append_message.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: append_helper FOLDER fcntl|flock|dotlock COUNT TAG\n");
    return 2;
  }
  const char* folder = argv[1];
  bool use_flock = std::strcmp(argv[2], "flock") == 0;
  bool use_dotlock = std::strcmp(argv[2], "dotlock") == 0;
  std::string dot_lock = std::string(folder) + ".lock";
  int count = std::atoi(argv[3]);
  for (int k = 1; k <= count; ++k) {
    if (use_dotlock) {
      for (;;) {
        int lock = open(dot_lock.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (lock >= 0) {
          std::string pid = std::to_string(getpid()) + "\n";
          if (write(lock, pid.data(), pid.size()) != ssize_t(pid.size())) return 1;
          close(lock);
          break;
        }
        if (errno != EEXIST) return 1;
        char text[24] = {0};
        int held = open(dot_lock.c_str(), O_RDONLY);
        if (held >= 0) {
          if (read(held, text, sizeof text - 1) < 0) text[0] = 0;
          close(held);
        }
        long pid = std::atol(text);
        struct stat st {};
        bool empty_and_old = pid <= 0 && stat(dot_lock.c_str(), &st) == 0 && st.st_size == 0 &&
                             time(nullptr) - st.st_mtime > 2;
        if ((pid > 0 && kill(pid_t(pid), 0) != 0 && errno == ESRCH) || empty_and_old)
          unlink(dot_lock.c_str());
        usleep(500);
      }
    }
    int fd = open(folder, O_WRONLY | O_APPEND);
    if (fd < 0) return 1;
    if (use_dotlock) {
    } else if (use_flock) {
      if (flock(fd, LOCK_EX) != 0) return 1;
    } else {
      struct flock fl {};
      fl.l_type = F_WRLCK;
      fl.l_whence = SEEK_SET;
      if (fcntl(fd, F_SETLKW, &fl) != 0) return 1;
    }
    std::string message = append_helper_message(argv[4], k);
    if (write(fd, message.data(), message.size()) != ssize_t(message.size())) return 1;
    close(fd);  // lets go of either lock
    if (use_dotlock) unlink(dot_lock.c_str());
    usleep(2000);
  }
  return 0;
}
