#include "platform/win/headless_backend.h"

#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/win/detail/driver_hooks.h"
#include "platform/process/child_exit_notifier.h"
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
  if (poll(&p, 1, timeout) > 0) platform::drain_child_exit_fd();
}

}  // namespace

HeadlessBackend::HeadlessBackend(std::unique_ptr<ScriptRunner> script, bool stall_quits)
    : script_(std::move(script)), stall_quits_(stall_quits) {}

void HeadlessBackend::wait_for_input(std::optional<Clock::time_point> deadline) {
  if (detail::driver_run_one()) return;
  if (script_ && !script_->finished()) {
    std::optional<Clock::time_point> again;
    if (script_->step(Clock::now(), again)) return;
    if (script_->failed()) {
      if (!script_error_reported_) {
        script_error_reported_ = true;
        std::fprintf(stderr, "%s\n", script_->error().c_str());
        PostQuitMessage(script_failure_exit_code);
      }
      return;
    }
    if (again && (!deadline || *again < *deadline)) deadline = again;
  }
  if (deadline) {
    sleep_until(*deadline);
    return;
  }
  if (stall_quits_) {
    detail::driver_note_stall();
    PostQuitMessage(stall_exit_code);
    return;
  }
  // Unattended: nothing will ever arrive, but the program keeps its loop.
  sleep_until(Clock::now() + std::chrono::seconds(1));
}

std::unique_ptr<Backend> make_headless_backend_from_environment() {
  std::unique_ptr<ScriptRunner> script;
  const char* path = std::getenv("ORV_SCRIPT");
  if (path && *path) {
    std::string error;
    script = load_script_file(path, error);
    if (!script) std::fprintf(stderr, "%s\n", error.c_str());
  }
  return std::make_unique<HeadlessBackend>(std::move(script), false);
}

}  // namespace platform::win
