/*
 * Runs a command line through /bin/sh and reports a failed start or, for a waited command, a
 * failing exit. run_and_wait starts the shell, looks up its task entry by instance number, has the
 * engine host wait for that task, then gives the exit status and the text of the error file to
 * failure_text. failure_text works on its arguments alone: it returns the words and a flag, and
 * run_and_wait uses the flag to choose between a Trace message and the Info list. The error file
 * is made in the directory of temp_names(), so without one a waited command runs with no error
 * output kept.
 */
#include "mime/run_program.h"

#include <cstdio>
#include <memory>
#include <string>

#include "mime/engine_host.h"
#include "mime/temp_files.h"
#include "platform/fs/dos_file.h"
#include "platform/fs/dos_fs.h"
#include "platform/fs/dos_path.h"
#include "platform/process/task_list.h"
#include "platform/process/win_exec.h"

namespace mime {

namespace {

std::string_view trim_spaces(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

std::string last_line(std::string_view text) {
  // Line ends and spaces at the end are cut first, so "a\nb\r\n" gives "b" and not the empty text
  // after the last line feed.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
    text.remove_suffix(1);
  size_t nl = text.rfind('\n');
  return std::string(nl == std::string_view::npos ? text : text.substr(nl + 1));
}

// The program a shell's "NAME: not found" or "NAME: Permission denied" line is about.
std::string program_named_in(std::string_view line) {
  for (std::string_view end : {": not found", ": command not found", ": Permission denied",
                               ": No such file or directory"}) {
    size_t at = line.rfind(end);
    if (at == std::string_view::npos) continue;
    std::string_view before = line.substr(0, at);
    // What stands before the program's name is the shell's own prefix: "sh: 1: see: not found" is
    // cut to "sh: 1: see", and the text after the last ": " is "see".
    size_t colon = before.rfind(": ");
    return std::string(colon == std::string_view::npos ? before : before.substr(colon + 2));
  }
  return "";
}

// A fresh private file for a command's error output; "" when none could be made.
std::string make_error_file() {
  const std::string& dir = temp_names().directory();
  if (dir.empty()) return "";
  std::string name = dir + "\\tarverr";
  // The name is the same for each command, so a file left from an earlier one has to go first: the
  // exclusive creation fails on an existing name.
  platform::remove_file(name);
  std::unique_ptr<platform::DosFile> f = platform::DosFile::create_exclusive(name, true);
  // The file is only made here and closed empty; the command's error output is sent to it by name.
  if (!f || !f->close()) return "";
  return name;
}

std::string read_all(const std::string& name) {
  // A file that cannot be opened reads as empty text, which failure_text takes as a command that
  // gave no reason.
  std::unique_ptr<platform::DosFile> in = platform::DosFile::open(name, "rb");
  std::string text, line;
  while (in && (line.clear(), in->gets(line))) text += line;
  return text;
}

}  // namespace

std::string failure_text(std::string_view command_line, int exit_status,
                         std::string_view error_output, bool& trace_r) {
  trace_r = false;
  if (exit_status == 0) return "";
  std::string why = last_line(error_output);
  if (exit_status == 126 || exit_status == 127) {
    trace_r = true;
    std::string program = program_named_in(why);
    // The error output named no program, so the first word of the command line stands in: "see
    // a.txt" gives "see", and a line without a space is taken whole.
    if (program.empty()) program = std::string(command_line.substr(0, command_line.find(' ')));
    std::string text = "Cannot run \"" + program + "\": " +
                       (exit_status == 127 ? "it is not installed or not on the search path."
                                           : "it is not a program that can be run.");
    if (!why.empty()) text += "\n" + why;
    return text + "\n" + std::string(command_line);
  }
  // With no reason to show, trace_r stays false and run_and_wait puts this line in the Info list.
  if (why.empty()) return "The command ended with exit status " + std::to_string(exit_status) + ".";
  trace_r = true;
  return "The command failed (exit status " + std::to_string(exit_status) + "):\n" + why + "\n" +
         std::string(command_line);
}

int run_and_wait(std::string_view command_line, bool wait, int* task_r) {
  if (task_r) *task_r = 0;
  std::string command(trim_spaces(command_line));
  EngineHost& host = engine_host();
  host.add_info("Executing....");
  host.add_info(command);
  if (!wait) host.add_info("Without waiting");

  // Only a waited command is listened to: one started beside the viewer runs on its own.
  std::string error_file = wait ? make_error_file() : "";
  int instance =
      platform::start_program({"/bin/sh", "-c", command}, platform::kStartShowNormal, {},
                              error_file.empty() ? "" : platform::native_path(error_file));
  char text[64];
  // Values below 32 are start errors, as with WinExec: a 2 is returned as -30, so the caller can
  // tell it from a task handle by its sign.
  if (instance < 32) {
    if (!error_file.empty()) platform::remove_file(error_file);
    std::string message = "WinExec returned " + std::to_string(instance) + " \n" + command;
    show_trace(message, "system");
    return instance - 32;
  }
  // Set before the task list is searched, so the caller has the handle even when the search below
  // gives up.
  if (task_r) *task_r = instance;
  int status = -1;
  // A short command can be gone before the task list is looked at.
  bool ended = platform::task_exit_status(instance, status);
  platform::TaskEntry entry;
  if (!ended && !platform::TaskFirst(entry)) {
    std::snprintf(text, sizeof text, "TaskFirst failed. Instance=%d", instance);
    show_trace(text);
    return 0;
  }
  while (!ended && entry.instance != instance) {
    if (!platform::TaskNext(entry)) {
      // The command may have ended while the list was being walked; a second look at its exit
      // status tells that from a task that cannot be found.
      if (platform::task_exit_status(instance, status)) {
        ended = true;
        break;
      }
      std::snprintf(text, sizeof text, "Could not find task for instance %d", instance);
      show_trace(text);
      return 0;
    }
  }
  if (!wait) return entry.task;
  if (!ended) {
    host.wait_for_task(entry.task);
    // The wait can come back with the command still running when the program is quitting. Then
    // ended stays false, and no failure is reported.
    ended = platform::task_exit_status(instance, status);
  }
  if (!error_file.empty()) {
    if (ended) {
      bool trace = false;
      std::string failure = failure_text(command, status, read_all(error_file), trace);
      if (trace)
        show_trace(failure, "Viewer command");
      else if (!failure.empty())
        host.add_info(failure);
    }
    platform::remove_file(error_file);
  }
  return 0;
}

}  // namespace mime
