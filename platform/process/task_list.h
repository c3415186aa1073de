#pragma once
// The task list: the running program and the programs it started that have not ended yet.
//
// A task's handle and its instance handle are the same number (32 or more), the one WinExec
// returned, so a caller may compare either. Every check first collects the children that have
// ended (without blocking), so a loop that keeps dispatching messages between IsTask calls sees
// its child go. The running program itself is the first entry.
//
// Contract: TaskFirst and TaskNext return false when there is no (further) entry.

#include <string>

namespace platform {

struct TaskEntry {
  int task = 0;        // for IsTask
  int parent = 0;      // the task that started it; 0 for the running program
  int instance = 0;    // what WinExec returned
  std::string module;  // program name without directory and ".exe", upper case
  int process_id = 0;
  int next = 0;  // used by TaskNext; 0 after the last entry
};

bool TaskFirst(TaskEntry& entry_r);
bool TaskNext(TaskEntry& entry_r);
bool IsTask(int task);
int GetCurrentTask();

// The exit status of a started task that has ended: its exit code, or 128 plus the signal
// number that ended it. False while it runs, or when the handle is unknown (only the last 64
// ended tasks are remembered).
bool task_exit_status(int task, int& status_r);

}  // namespace platform
