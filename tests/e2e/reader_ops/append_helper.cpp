// A delivery agent that takes one kind of lock only, as some do, for the fault tests:
//
//   append_helper FOLDER fcntl|flock COUNT TAG
//
// appends COUNT messages to FOLDER, each under an fcntl (lockf-style) or a flock lock that it
// waits for, with a short pause between them. Message k is append_helper_message(TAG, k).

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/e2e/reader_ops/append_message.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: append_helper FOLDER fcntl|flock COUNT TAG\n");
    return 2;
  }
  const char* folder = argv[1];
  bool use_flock = std::strcmp(argv[2], "flock") == 0;
  int count = std::atoi(argv[3]);
  for (int k = 1; k <= count; ++k) {
    int fd = open(folder, O_WRONLY | O_APPEND);
    if (fd < 0) return 1;
    if (use_flock) {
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
    usleep(2000);
  }
  return 0;
}
