#pragma once
// What the engine asks of the program around it: showing messages, noting progress in the
// program's Info list, and waiting for a started program while the window keeps working.
//
// The viewer installs a host over its windows; without one the engine uses a plain host that
// writes to the standard error stream and waits by polling the task list.

#include <string>
#include <string_view>

namespace mime {

class EngineHost {
 public:
  virtual ~EngineHost() = default;
  // A message for the user; the caption is "Trace" unless one is given.
  virtual void show_trace(std::string_view text, std::string_view caption) = 0;
  // Adds a line to the program's Info list, when it has one (the last line added is selected).
  virtual void add_info(std::string_view line) = 0;
  // Returns once `task` has ended (or the program is quitting), keeping the program alive.
  virtual void wait_for_task(int task) = 0;
};

// Installs the host; null goes back to the plain one.
void set_engine_host(EngineHost* host);
EngineHost& engine_host();

// show_trace with the default caption "Trace".
void show_trace(std::string_view text, std::string_view caption = "Trace");

}  // namespace mime
