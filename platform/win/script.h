#pragma once
// Scripts of user actions for the headless backend (the file named by ORV_SCRIPT); the format
// is described in SCRIPT.md. A script runs one command each time a loop waits for input; a
// "wait" command holds the script (not the program) until its window appears or its time bound
// passes. When the script runs out, the program goes on with its loop unattended.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/backend.h"

namespace platform::win {

struct ScriptCommand {
  int line = 0;
  std::string verb;
  std::vector<std::string> words;  // the arguments, quotes and escapes resolved
};

// Parses script text. Returns 0, or -1 with error_r "origin:line: what is wrong".
int parse_script(std::string_view text, std::string_view origin,
                 std::vector<ScriptCommand>& commands_r, std::string& error_r);

class ScriptRunner {
 public:
  ScriptRunner(std::vector<ScriptCommand> commands, std::string origin);

  // Runs the next command when one is due. Returns false when nothing was done (the script has
  // ended, failed, or waits). deadline_r is lowered to when a waiting command wants to look
  // again.
  bool step(Clock::time_point now, std::optional<Clock::time_point>& deadline_r);
  bool finished() const;
  bool failed() const { return failed_; }
  const std::string& error() const { return error_; }

 private:
  bool run(const ScriptCommand& command, Clock::time_point now, bool& done_r);
  bool fail(const ScriptCommand& command, const std::string& what);
  HWND target() const;

  std::vector<ScriptCommand> commands_;
  std::string origin_;
  std::size_t next_ = 0;
  bool failed_ = false;
  std::string error_;
  HWND target_ = 0;
  // When the command now running (a wait or a sleep) began.
  std::optional<Clock::time_point> started_;
};

// Reads and parses a script file; null (error_r set) when it cannot.
std::unique_ptr<ScriptRunner> load_script_file(const std::string& path, std::string& error_r);

}  // namespace platform::win
