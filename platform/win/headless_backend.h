#pragma once
// The headless backend: draws nothing (everything can be read through find_window() and
// snapshot.h); input comes from the test driver (test_driver.h) and from a script.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/win/backend.h"
#include "platform/win/script.h"

namespace platform::win {

class HeadlessBackend : public Backend {
 public:
  // script may be null. With stall_quits (tests), a wait that nothing can ever end (no driver
  // step, no script, no deadline) posts the quit message with code 125, and so does a run of
  // waits with timers only that lasts longer than the stall timeout since the driver last did
  // something; otherwise it sleeps on, as an unattended program does.
  HeadlessBackend(std::unique_ptr<ScriptRunner> script, bool stall_quits);

  std::string_view name() const override { return "headless"; }
  void wait_for_input(std::optional<Clock::time_point> deadline) override;

  ScriptRunner* script() { return script_.get(); }
  void set_stall_timeout(std::chrono::milliseconds timeout) { stall_timeout_ = timeout; }

 private:
  void stall(const char* why);

  std::unique_ptr<ScriptRunner> script_;
  bool stall_quits_;
  bool script_error_reported_ = false;
  std::chrono::milliseconds stall_timeout_{30000};
  Clock::time_point last_action_ = Clock::now();
};

// The headless backend as the environment asks for it: the script named by ORV_SCRIPT_<PROGRAM>
// (the program's name in upper case, e.g. ORV_SCRIPT_TARVPLAY) or else by ORV_SCRIPT; a script
// that cannot be read or parsed is reported on standard error and ignored. ORV_SCRIPT is then
// removed from the environment, so that programs this one starts do not run it again.
std::unique_ptr<Backend> make_headless_backend_from_environment();
// "ORV_SCRIPT_" and the program name in upper case, other characters as '_'.
std::string script_variable_for(std::string_view program);

}  // namespace platform::win
