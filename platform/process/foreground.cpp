/*
 * Finds the terminal this program holds in the foreground and hands it to another process group.
 */
#include "platform/process/foreground.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

int foreground_terminal_fd() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (isatty(fd) && tcgetpgrp(fd) == getpgrp()) return fd;
  }
  return -1;
}

bool set_foreground_group(int fd, int group) {
  sigset_t block, old;
  sigemptyset(&block);
  sigaddset(&block, SIGTTOU);
  sigprocmask(SIG_BLOCK, &block, &old);
  bool ok = tcsetpgrp(fd, group) == 0;
  // Restores the caller's own mask, so a SIGTTOU it had blocked stays blocked.
  sigprocmask(SIG_SETMASK, &old, nullptr);
  return ok;
}

}  // namespace platform
