/*
 * Turns SIGCHLD into a pipe that poll() can watch: the handler writes a byte for each signal, and
 * draining reads them all, so several ends can show up as one true.
 */
#include "platform/process/child_exit_notifier.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

int pipe_fds[2] = {-1, -1};

void on_child_exit(int) {
  // The handler may run between a failed call and the interrupted code's look at errno.
  int saved = errno;
  char byte = 0;
  [[maybe_unused]] ssize_t n = write(pipe_fds[1], &byte, 1);  // a full pipe already wakes
  errno = saved;
}

}  // namespace

int child_exit_fd() {
  if (pipe_fds[0] >= 0) return pipe_fds[0];
  if (pipe2(pipe_fds, O_NONBLOCK | O_CLOEXEC) != 0) {
    pipe_fds[0] = pipe_fds[1] = -1;
    return -1;
  }
  struct sigaction sa {};
  sa.sa_handler = on_child_exit;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;  // stops too: a stopped terminal child is continued
  sigaction(SIGCHLD, &sa, nullptr);
  return pipe_fds[0];
}

bool drain_child_exit_fd() {
  if (pipe_fds[0] < 0) return false;
  bool any = false;
  char buf[64];
  while (read(pipe_fds[0], buf, sizeof buf) > 0) any = true;
  return any;
}

}  // namespace platform
