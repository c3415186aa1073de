/*
 * Starts outside programs and keeps window messages flowing until they end. The starters differ in
 * the form the command takes (a plain line, ready words, or a line for the shell), but they share
 * finish, which tells a handle from an error code and waits for the task. Two results are kept
 * apart throughout: the returned value concerns the start, and the exit status is the program's
 * own. The remaining functions help callers to prepare an option for the shell and to explain a
 * failure.
 */
#include "reader/ops/run_command.h"

#include <cstring>

#include "platform/fs/dos_file.h"
#include "platform/fs/dos_fs.h"
#include "platform/fs/dos_path.h"
#include "platform/process/shell_command.h"
#include "platform/process/task_list.h"
#include "platform/process/terminal_handoff.h"
#include "platform/process/win_exec.h"
#include "platform/win/win.h"
#include "reader/core/pmalloc.h"
#include "reader/core/reader.h"

namespace orv {

namespace {

// Keeps the wait loop turning while the child runs, so that a loop with nothing else to do
// still checks the task (on a platform whose waits also wake when a child ends this only
// bounds the check interval).
constexpr unsigned wait_timer_id = 0x7e01;
// With no other messages arriving, the end of the task is noticed after about a quarter of a
// second at most.
constexpr unsigned wait_timer_ms = 250;

void wait_for_task(int task) {
  namespace win = platform::win;
  win::SetTimer(0, wait_timer_id, wait_timer_ms);
  win::MSG msg;
  while (platform::IsTask(task)) {
    // A false result ends the wait even if the task still runs; wait_for_started then gives -1
    // when no exit status can be had.
    if (!win::GetMessage(&msg)) break;
    win::TranslateMessage(&msg);
    win::DispatchMessage(&msg);
  }
  win::KillTimer(0, wait_timer_id);
}

// Waits for the task started as `handle`; its exit status when known, else -1.
int wait_for_started(TextScreen& screen, int handle) {
  platform::TaskEntry entry;
  int ended_status = -1;
  if (platform::task_exit_status(handle, ended_status)) {
    // Already gone: a short program can end before the task list is looked at.
    return ended_status;
  }
  if (!platform::TaskFirst(entry)) {
    screen.show_error("TaskFirst failed. Instance=%d", handle);
    return -1;
  }
  // The start gives an instance handle but IsTask needs a task handle, so the task list is
  // searched for the entry that links the two.
  bool found = false;
  do {
    if (entry.instance == handle) {
      found = true;
      break;
    }
  } while (platform::TaskNext(entry));
  if (found) {
    wait_for_task(entry.task);
  } else if (!platform::task_exit_status(handle, ended_status)) {
    screen.show_error("Could not find task for instance %d", handle);
    return -1;
  }
  if (!platform::task_exit_status(handle, ended_status)) ended_status = -1;
  return ended_status;
}

// The exit status is set to -1 first, so a failed start does not leave the caller with an old
// value. Results from 32 up are handles to wait on; a lower one, such as 2, is returned as the
// status and shown.
int16_t finish(TextScreen& screen, int handle, int& exit_status_r) {
  exit_status_r = -1;
  int16_t status = 0;
  if (handle >= 32)
    exit_status_r = wait_for_started(screen, handle);
  else
    status = int16_t(handle);
  if (status != 0) screen.show_error("The command returned exit status %d.\n", status);
  return status;
}

}  // namespace

int16_t run_command(Reader& reader, std::string_view command_line) {
  reader.screen.clear_screen();
  // A string_view need not end in a zero byte, so the block is one byte longer and the terminator
  // is added by hand.
  char* block = static_cast<char*>(dosmalloc(reader, command_line.size() + 1));
  std::memcpy(block, command_line.data(), command_line.size());
  block[command_line.size()] = '\0';
  int handle = platform::WinExec(block, platform::kStartShowNormal);
  dosfree(reader, block);
  // The program's own exit status is dropped here; callers that need it use run_program or
  // run_shell_command.
  int exit_status = 0;
  return finish(reader.screen, handle, exit_status);
}

int16_t run_program(TextScreen& screen, const std::vector<std::string>& argv,
                    const std::vector<std::string>& environment, int& exit_status_r) {
  screen.clear_screen();
  return finish(screen, platform::start_program(argv, platform::kStartShowNormal, environment),
                exit_status_r);
}

std::string option_command_line(std::string_view expanded_option) {
  size_t end = expanded_option.find_first_of(" \t");
  std::string_view program = expanded_option.substr(0, end);
  // Only the first word is tested, so a backslash in a later argument changes nothing. "lpr %s"
  // comes back as it is, while "\home\joe\bin\ed -x" has its program converted.
  bool dos_path =
      program.find('\\') != std::string_view::npos || (program.size() >= 2 && program[1] == ':');
  if (!dos_path) return std::string(expanded_option);
  // The rest starts with the blank that was found, so program and arguments stay apart when joined
  // again.
  std::string rest = end == std::string_view::npos ? "" : std::string(expanded_option.substr(end));
  return platform::native_path(program) + rest;
}

int16_t run_shell_command(TextScreen& screen, std::string_view command_line, int& exit_status_r,
                          const std::string& error_output) {
  screen.clear_screen();
  // Set before the error file is made, because the early return below also gives 0: the -1 is then
  // the sign that no exit status was obtained, and print_messages takes it as a failure.
  exit_status_r = -1;
  if (!error_output.empty()) {
    // Exclusive creation fails on a name that exists, so the file of an earlier run has to go
    // first.
    platform::remove_file(error_output);
    if (!platform::DosFile::create_exclusive(error_output, false)) {
      screen.show_error("Couldn't create %s for the command's error output.", error_output.c_str());
      return 0;
    }
  }
  return finish(screen,
                platform::start_program(platform::shell_argv(command_line),
                                        platform::kStartShowNormal, {}, error_output),
                exit_status_r);
}

bool run_shell_command_then_key(TextScreen& screen, std::string_view command_line,
                                std::string_view prompt, int16_t& status_r, int& exit_status_r) {
  // Without a terminal handoff the command runs plainly and the result is false, which leaves the
  // prompt for a key to the caller.
  if (platform::terminal_handoff() == nullptr) {
    status_r = run_shell_command(screen, command_line, exit_status_r);
    return false;
  }
  screen.clear_screen();
  status_r = finish(screen,
                    platform::start_program(platform::shell_argv_then_key(command_line, prompt),
                                            platform::kStartShowNormal),
                    exit_status_r);
  // A command that could not be started has shown no prompt, so the caller still has to ask.
  return status_r == 0;
}

std::string last_error_line(const std::string& error_output) {
  auto in = platform::DosFile::open(error_output, "rb");
  if (!in) return "";
  std::string line, last;
  // At most 1000 reads are made, which bounds the work on very long output; the result is then the
  // last line with text among those read.
  for (int i = 0; i < 1000; ++i) {
    line.clear();
    if (!in->gets(line, 511)) break;
    size_t first = line.find_first_not_of(" \t\r\n");
    // Blank lines are passed over, so empty lines at the end do not hide the message before them.
    if (first == std::string::npos) continue;
    size_t end = line.find_last_not_of(" \t\r\n");
    last = line.substr(first, end - first + 1);
  }
  return last;
}

}  // namespace orv
