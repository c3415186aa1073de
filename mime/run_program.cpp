/*
 * Starts a command line through the shell and, if asked, has the host wait for it. The start
 * yields an instance, which is looked up in the task list because waiting goes by task. Progress
 * lines go to the host, failures to show_trace.
 */
#include "mime/run_program.h"

#include <cstdio>
#include <string>

#include "mime/engine_host.h"
#include "platform/process/task_list.h"
#include "platform/process/win_exec.h"

namespace mime {

namespace {

std::string_view trim_spaces(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

int run_and_wait(std::string_view command_line, bool wait) {
  std::string command(trim_spaces(command_line));
  EngineHost& host = engine_host();
  host.add_info("Executing....");
  host.add_info(command);
  if (!wait) host.add_info("Without waiting");

  int instance = platform::start_program({"/bin/sh", "-c", command}, platform::kStartShowNormal);
  char text[64];
  if (instance < 32) {
    std::string message = "WinExec returned " + std::to_string(instance) + " \n" + command;
    show_trace(message, "system");
    // Failed starts give codes below 32, so 2 comes back as -30 and cannot be mistaken for 0 or a
    // task.
    return instance - 32;
  }
  platform::TaskEntry entry;
  if (!platform::TaskFirst(entry)) {
    std::snprintf(text, sizeof text, "TaskFirst failed. Instance=%d", instance);
    show_trace(text);
    return 0;
  }
  while (entry.instance != instance) {
    if (!platform::TaskNext(entry)) {
      std::snprintf(text, sizeof text, "Could not find task for instance %d", instance);
      show_trace(text);
      // The start itself succeeded; 0 here means that no task was found to wait for.
      return 0;
    }
  }
  if (!wait) return entry.task;
  host.wait_for_task(entry.task);
  return 0;
}

}  // namespace mime
