#include "reader/frontend/mime_launch.h"

#include <cstdio>

#include "platform/fs/dos_path.h"
#include "platform/process/task_list.h"
#include "platform/process/win_exec.h"
#include "platform/win/win.h"
#include "reader/frontend/dialogs.h"

namespace orv {

namespace win = platform::win;

namespace {

constexpr size_t command_buffer = 82;
// Not 1: the folder box's own timer runs under that id while a text command shows the terminal.
constexpr win::UINT wait_timer = 2;
constexpr win::UINT wait_period_ms = 250;

std::string bounded(const char* format, const std::string& file) {
  char line[command_buffer];
  std::snprintf(line, sizeof line, format, file.c_str());
  return line;
}

void trace(win::HWND owner, const std::string& text, const char* caption) {
  win::MessageBox(owner, text, caption, win::MB_OK);
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

std::string mime_viewer_command(const std::string& file) {
  return bounded("tarvplay.exe %s", file);
}
std::string mime_composer_command(const std::string& file) {
  return bounded("tarvrec.exe %s", file);
}

int run_and_wait(win::HWND owner, std::string_view command_line, bool wait) {
  std::string command(trimmed(command_line));
  int instance = platform::WinExec(command, win::SW_SHOWNORMAL);
  if (instance < 32) {
    char text[600];
    std::snprintf(text, sizeof text, "WinExec returned %d \n%s", instance, command.c_str());
    trace(owner, text, "system");
    return instance - 32;
  }
  if (!wait) return 0;
  platform::TaskEntry entry;
  if (!platform::TaskFirst(entry)) {
    trace(owner, "TaskFirst failed. Instance=" + std::to_string(instance), "Trace");
    return 0;
  }
  bool found = false;
  do {
    if (entry.instance == instance) {
      found = true;
      break;
    }
  } while (platform::TaskNext(entry));
  if (!found) {
    // A program that has already ended is no longer in the task list; that is not a failure.
    int exit_status = 0;
    if (!platform::task_exit_status(instance, exit_status))
      trace(owner, "Could not find task for instance " + std::to_string(instance), "Trace");
    return 0;
  }
  win::HWND main_window = owner;
  bool timer_set = main_window != 0 && win::SetTimer(main_window, wait_timer, wait_period_ms) != 0;
  // Put back what the window was: while a text command runs the folder box stays disabled.
  bool was_disabled = timer_set && win::EnableWindow(main_window, false);
  win::MSG msg;
  while (platform::IsTask(entry.task) && !win::is_quitting() && win::GetMessage(&msg)) {
    win::TranslateMessage(&msg);
    win::DispatchMessage(&msg);
  }
  if (timer_set) {
    win::EnableWindow(main_window, !was_disabled);
    win::KillTimer(main_window, wait_timer);
  }
  return 0;
}

int view_with_mime_viewer_program(win::HWND owner, const std::string& file) {
  run_and_wait(owner, mime_viewer_command(platform::native_path(file)), true);
  return 1;
}

int compose_with_mime_composer(win::HWND owner, const std::string& file) {
  // The composer overwrites the file it is named: a name split at a blank by the program start,
  // or cut short by the command line's buffer, would have it write another file.
  std::string native = platform::native_path(file);
  std::string command = mime_composer_command(native);
  if (native.find_first_of(" \t") != std::string::npos || !command.ends_with(" " + native)) {
    trace(owner, "tarvrec cannot be given this file (a name with blanks, or too long):\n" + native,
          "system");
    return 0;
  }
  run_and_wait(owner, command, true);
  return 0;
}

}  // namespace orv
