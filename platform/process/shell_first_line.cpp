/*
 * Forks a shell whose standard output is a pipe, gathers what arrives until end of file or the
 * deadline, then reaps the child and judges its exit status before looking at the output. A line
 * therefore counts only after an exit with status 0. Failures leave line_r empty and put the
 * reason in error_r.
 */
#include "platform/process/shell_first_line.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace platform {

namespace {

// Enough for any token; a helper that writes more is not one.
constexpr size_t output_max = 64 * 1024;

}  // namespace

int shell_first_line(const std::string& command, int timeout_ms, std::string& line_r,
                     std::string& error_r) {
  line_r.clear();
  error_r.clear();
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) {
    error_r = std::string("cannot run it: ") + std::strerror(errno);
    return 0;
  }
  pid_t pid = fork();
  if (pid < 0) {
    error_r = std::string("cannot run it: ") + std::strerror(errno);
    close(out[0]);
    close(out[1]);
    return 0;
  }
  if (pid == 0) {
    int in = open("/dev/null", O_RDONLY);
    if (in >= 0) dup2(in, 0);
    dup2(out[1], 1);
    // Nothing of ours (connections, the mailbox) goes to the helper.
    closefrom(3);
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // The parent's own write end must go, or read would never report end of file and the loop would
  // run until the deadline.
  close(out[1]);
  std::string output;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  bool timed_out = false;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
    if (left <= 0) {
      timed_out = true;
      break;
    }
    pollfd p{out[0], POLLIN, 0};
    int ready = poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    char buffer[4096];
    ssize_t got = read(out[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    // Past the cap the data is still read but dropped, so the helper does not block on a full
    // pipe; the last append may overshoot the cap by up to 4095 bytes.
    if (output.size() < output_max) output.append(buffer, static_cast<size_t>(got));
  }
  close(out[0]);
  if (timed_out) kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (timed_out) {
    error_r = "it did not end in time";
    return 0;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    error_r = WIFEXITED(status) ? "it ended with status " + std::to_string(WEXITSTATUS(status))
                                : "it was ended by signal " + std::to_string(WTERMSIG(status));
    return 0;
  }
  // Without a newline, end is npos and substr takes the whole output; "abc\r\nx" gives "abc".
  size_t end = output.find('\n');
  line_r = output.substr(0, end);
  if (!line_r.empty() && line_r.back() == '\r') line_r.pop_back();
  std::fill(output.begin(), output.end(), '\0');
  if (line_r.empty()) {
    error_r = "it wrote no line";
    return 0;
  }
  return 1;
}

}  // namespace platform
