#pragma once
// The headless backend: draws nothing (everything can be read through find_window() and
// snapshot.h); input comes from the test driver (test_driver.h) and from a script.

#include <memory>
#include <optional>
#include <string>

#include "platform/win/backend.h"
#include "platform/win/script.h"

namespace platform::win {

class HeadlessBackend : public Backend {
 public:
  // script may be null. With stall_quits, a wait that nothing can ever end (no driver step,
  // no script, no deadline) posts the quit message with code 125; otherwise it sleeps on, as an
  // unattended program does.
  HeadlessBackend(std::unique_ptr<ScriptRunner> script, bool stall_quits);

  std::string_view name() const override { return "headless"; }
  void wait_for_input(std::optional<Clock::time_point> deadline) override;

  ScriptRunner* script() { return script_.get(); }

 private:
  std::unique_ptr<ScriptRunner> script_;
  bool stall_quits_;
  bool script_error_reported_ = false;
};

// The headless backend as the environment asks for it: ORV_SCRIPT read when set (a script that
// cannot be read or parsed is reported on standard error and ignored).
std::unique_ptr<Backend> make_headless_backend_from_environment();

}  // namespace platform::win
