/*
 * Keeps track of the children this program started and of which of them hold the terminal. One
 * process-wide registry stores the running children, a short history of ended ones and the count
 * of terminal holders. Nothing arrives by notification: reap_tasks polls each child and moves the
 * ended ones into the history, and lookups of children run it first. A holder is counted by
 * acquire_terminal before it starts and uncounted by abandon_terminal or by reaping; when the
 * count falls to zero the terminal returns to this program.
 */
#include "platform/process/task_list.h"

#include <signal.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <deque>
#include <vector>

#include "platform/process/foreground.h"
#include "platform/process/task_registry.h"
#include "platform/process/terminal_handoff.h"

namespace platform {

namespace {

constexpr int kFirstHandle = 32;
constexpr size_t kEndedRemembered = 64;

struct Task {
  int handle;
  int process_id;
  std::string module;
  bool holds_terminal;
};

struct Ended {
  int handle;
  int status;
};

struct Registry {
  int self = kFirstHandle;
  // Handles only count upward, so an ended task's handle is not given to a later one, and
  // `running` stays sorted by handle because add_task appends.
  int next_handle = kFirstHandle + 1;
  std::vector<Task> running;
  std::deque<Ended> ended;
  int terminal_holders = 0;  // started or being started
  int terminal_fd = -1;      // where the holders are the foreground group
  int terminal_group = 0;
};

Registry& registry() {
  static Registry r;
  return r;
}

// Each acquire_terminal must be matched by exactly one call here, or the count never returns to
// zero at the right moment.
void release_one_holder(Registry& r) {
  if (--r.terminal_holders > 0) return;
  // This program has to be the foreground group again before the hand-off touches the terminal,
  // since a background process may be stopped for changing its modes.
  if (r.terminal_fd >= 0) set_foreground_group(r.terminal_fd, getpgrp());
  r.terminal_fd = -1;
  r.terminal_group = 0;
  if (TerminalHandoff* handoff = terminal_handoff()) handoff->reclaim_terminal();
}

int decoded_status(int wait_status) {
  // An exit code of 3 gives 3; a child ended by SIGTERM (15) gives 128 + 15 = 143.
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
  return -1;
}

std::string program_path() {
  std::string buf(4096, '\0');
  ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  buf.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return buf;
}

bool fill_entry(const Registry& r, size_t index, TaskEntry& entry_r) {
  // Index 0 is the running program; index i > 0 is running[i - 1].
  if (index > r.running.size()) return false;
  entry_r = TaskEntry{};
  if (index == 0) {
    entry_r.task = entry_r.instance = r.self;
    entry_r.process_id = getpid();
    entry_r.module = module_name(program_path());
  } else {
    const Task& t = r.running[index - 1];
    entry_r.task = entry_r.instance = t.handle;
    entry_r.parent = r.self;
    entry_r.module = t.module;
    entry_r.process_id = t.process_id;
  }
  // Entry `index` describes running[index - 1], so running[index] is the one after it. With
  // children 33 and 34, the `next` values are 33, 34 and 0.
  entry_r.next = index < r.running.size() ? r.running[index].handle : 0;
  return true;
}

}  // namespace

std::string module_name(std::string_view path) {
  size_t slash = path.find_last_of("/\\");
  std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
  if (name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".exe") == 0) {
    name.resize(name.size() - 4);
  }
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

int add_task(int process_id, std::string module, bool holds_terminal) {
  Registry& r = registry();
  int handle = r.next_handle++;
  r.running.push_back(Task{handle, process_id, std::move(module), holds_terminal});
  return handle;
}

TerminalGrant acquire_terminal() {
  Registry& r = registry();
  // Reaping before counting lets holders that have already ended give the terminal back, so the
  // new child is not told to join the group of a child that is gone.
  reap_tasks();
  // Only the first holder triggers the release; later ones get the descriptor and group already
  // recorded.
  if (r.terminal_holders++ == 0) {
    r.terminal_fd = foreground_terminal_fd();
    r.terminal_group = 0;
    if (TerminalHandoff* handoff = terminal_handoff()) handoff->release_terminal();
  }
  return TerminalGrant{r.terminal_fd, r.terminal_group};
}

void abandon_terminal() { release_one_holder(registry()); }

void note_terminal_group(int group) {
  Registry& r = registry();
  // The first holder's group stays the shared one until all holders are gone; later holders join
  // it.
  if (r.terminal_group == 0) r.terminal_group = group;
}

void reap_tasks() {
  Registry& r = registry();
  for (size_t i = 0; i < r.running.size();) {
    Task& t = r.running[i];
    int wait_status = 0;
    // WNOHANG keeps the poll from blocking; WUNTRACED also reports stopped children, which are
    // still alive and must stay in the list.
    pid_t got = waitpid(t.process_id, &wait_status, WNOHANG | WUNTRACED);
    if (got == t.process_id && WIFSTOPPED(wait_status)) {
      // Stopped from the keyboard: nobody here could continue it, so go on at once.
      if (t.holds_terminal && r.terminal_group > 0) kill(-r.terminal_group, SIGCONT);
      kill(t.process_id, SIGCONT);
      ++i;
      continue;
    }
    if (got == 0 || (got < 0 && errno == EINTR)) {
      ++i;
      continue;
    }
    // Ended, or no longer our child (reaped elsewhere): it is gone either way.
    r.ended.push_back(Ended{t.handle, got == t.process_id ? decoded_status(wait_status) : -1});
    // When the 65th ended task is added the oldest is dropped, and its exit status can no longer
    // be asked for.
    if (r.ended.size() > kEndedRemembered) r.ended.pop_front();
    // Copied before the erase, because `t` refers to the element about to be removed. The index is
    // not advanced, as the next task moves into its place.
    bool held = t.holds_terminal;
    r.running.erase(r.running.begin() + static_cast<std::ptrdiff_t>(i));
    if (held) release_one_holder(r);
  }
}

bool TaskFirst(TaskEntry& entry_r) {
  reap_tasks();
  return fill_entry(registry(), 0, entry_r);
}

bool TaskNext(TaskEntry& entry_r) {
  if (entry_r.next == 0) return false;
  reap_tasks();
  const Registry& r = registry();
  for (size_t i = 0; i < r.running.size(); ++i) {
    if (r.running[i].handle == entry_r.next) return fill_entry(r, i + 1, entry_r);
  }
  // The next task ended since the last call: continue after the ones with smaller handles.
  for (size_t i = 0; i < r.running.size(); ++i) {
    // If 34 has ended and 33 and 35 still run, asking for 34 continues with 35. This relies on the
    // ascending order of handles.
    if (r.running[i].handle > entry_r.next) return fill_entry(r, i + 1, entry_r);
  }
  return false;
}

bool IsTask(int task) {
  reap_tasks();
  const Registry& r = registry();
  if (task == r.self) return true;
  for (const Task& t : r.running) {
    if (t.handle == task) return true;
  }
  return false;
}

int GetCurrentTask() { return registry().self; }

bool task_exit_status(int task, int& status_r) {
  reap_tasks();
  for (const Ended& e : registry().ended) {
    if (e.handle == task) {
      status_r = e.status;
      return true;
    }
  }
  return false;
}

}  // namespace platform
