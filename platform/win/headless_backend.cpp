#include "platform/win/headless_backend.h"

#include <poll.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/process/child_exit_notifier.h"
#include "platform/win/detail/driver_hooks.h"
#include "platform/win/message_loop.h"

namespace platform::win {

namespace {
// A failed script asks the program to quit with this code.
constexpr int script_failure_exit_code = 3;
constexpr int stall_exit_code = 125;
// Sleeps until the deadline, or less when a child program ends (a loop waiting for it then
// checks at once).
void sleep_until(Clock::time_point deadline) {
  int fd = platform::child_exit_fd();
  auto now = Clock::now();
  if (deadline <= now) return;
  auto ms = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
  int timeout = static_cast<int>(std::min<long long>(ms, 60000));
  if (fd < 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(timeout));
    return;
  }
  pollfd p{fd, POLLIN, 0};
  // The message wakes a loop waiting in GetMessage for the child, as in the tty backend.
  if (poll(&p, 1, timeout) > 0 && platform::drain_child_exit_fd()) PostMessage(0, WM_NULL, 0, 0);
}

}  // namespace

HeadlessBackend::HeadlessBackend(std::unique_ptr<ScriptRunner> script, bool stall_quits)
    : script_(std::move(script)), stall_quits_(stall_quits) {}

void HeadlessBackend::stall(const char* why) {
  std::fprintf(stderr, "headless: %s; ending the message loops\n", why);
  detail::driver_note_stall();
  PostQuitMessage(stall_exit_code);
}

void HeadlessBackend::wait_for_input(std::optional<Clock::time_point> deadline) {
  if (detail::driver_run_one()) {
    last_action_ = Clock::now();
    return;
  }
  if (script_ && !script_->finished()) {
    std::optional<Clock::time_point> again;
    if (script_->step(Clock::now(), again)) {
      last_action_ = Clock::now();
      return;
    }
    if (script_->failed()) {
      if (!script_error_reported_) {
        script_error_reported_ = true;
        std::fprintf(stderr, "%s\n", script_->error().c_str());
        PostQuitMessage(script_failure_exit_code);
      }
      return;
    }
    // The earlier time wins: with a timer due in 500 ms and a script retry in 100 ms, the sleep
    // lasts 100 ms.
    if (again && (!deadline || *again < *deadline)) deadline = again;
  }
  // Asked again because the step above may have finished the script. A script still waiting holds
  // off the timer stall.
  bool script_waits = script_ && !script_->finished();
  if (deadline) {
    if (stall_quits_ && !script_waits && Clock::now() - last_action_ > stall_timeout_) {
      stall("nothing but timers for longer than the stall timeout");
      return;
    }
    sleep_until(*deadline);
    return;
  }
  if (stall_quits_) {
    stall("a loop waits for input that nothing will give");
    return;
  }
  // Unattended: nothing will ever arrive, but the program keeps its loop.
  sleep_until(Clock::now() + std::chrono::seconds(1));
}

std::string script_variable_for(std::string_view program) {
  std::string name = "ORV_SCRIPT_";
  for (char c : program) {
    // The casts matter because the character functions are undefined for negative char values.
    // Different programs can share a variable: "a-b" and "a.b" both give ORV_SCRIPT_A_B.
    name += std::isalnum(static_cast<unsigned char>(c))
                ? static_cast<char>(std::toupper(static_cast<unsigned char>(c)))
                : '_';
  }
  return name;
}

std::unique_ptr<Backend> make_headless_backend_from_environment() {
  std::unique_ptr<ScriptRunner> script;
  std::string own = script_variable_for(program_invocation_short_name);
  const char* path = std::getenv(own.c_str());
  // An empty variable counts as unset. A program's own script that fails to load does not lead
  // back to ORV_SCRIPT.
  if (!path || !*path) path = std::getenv("ORV_SCRIPT");
  if (path && *path) {
    std::string error;
    std::string name(path);
    script = load_script_file(name, error);
    if (!script) std::fprintf(stderr, "%s\n", error.c_str());
  }
  // The script is this program's: programs it starts must not run it again.
  unsetenv("ORV_SCRIPT");
  return std::make_unique<HeadlessBackend>(std::move(script), false);
}

}  // namespace platform::win
