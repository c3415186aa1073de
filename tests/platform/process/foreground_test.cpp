// The terminal hand-off on a real terminal: the test runs itself again under script(1), which
// gives it a pseudo-terminal whose foreground it is.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

#include "platform/process/task_list.h"
#include "platform/process/terminal_handoff.h"
#include "platform/process/win_exec.h"
#include "tests/platform/process/script_files.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using orv_test::read_file;
using orv_test::write_file;
using orv_test::write_script;

struct ProcessGroups {
  long group = 0;       // the process's group
  long foreground = 0;  // its terminal's foreground group
};

// Fields 5 and 8 of a /proc/<pid>/stat line; the command name before them may hold blanks.
ProcessGroups groups_of(const std::string& stat_line) {
  std::istringstream rest(stat_line.substr(stat_line.rfind(')') + 1));
  std::string state;
  long parent, session, tty;
  ProcessGroups g;
  rest >> state >> parent >> g.group >> session >> tty >> g.foreground;
  return g;
}

bool wait_for_end(int task, int seconds) {
  for (int i = 0; i < seconds * 200; ++i) {
    if (!platform::IsTask(task)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

class RecordingHandoff : public platform::TerminalHandoff {
 public:
  void release_terminal() override { events += "release "; }
  void reclaim_terminal() override { events += "reclaim "; }
  std::string events;
};

// The part that runs inside the pseudo-terminal: the same executable started with
// ORV_FOREGROUND_MARK set does this before any test and leaves "ok" or what went wrong there.
std::string hand_off_inside_a_terminal(const std::string& dir) {
  ProcessGroups own = groups_of(read_file("/proc/self/stat"));
  if (own.group != own.foreground) return "script(1) did not make the test the foreground";

  RecordingHandoff handoff;
  platform::set_terminal_handoff(&handoff);
  // Stops itself as Ctrl-Z would, then records its groups once it has been continued.
  write_script(dir + "/child", "kill -TSTP $$; cat /proc/self/stat > " + dir + "/stat");
  int task = platform::WinExec(dir + "/child", platform::kStartShowNormal);
  if (task < 32) return "WinExec returned " + std::to_string(task);
  if (handoff.events != "release ") return "hand-off before the start: " + handoff.events;
  if (!wait_for_end(task, 20)) return "a stopped child was not continued";
  platform::set_terminal_handoff(nullptr);

  ProcessGroups child = groups_of(read_file(dir + "/stat"));
  if (child.group != child.foreground) return "the child did not own the terminal";
  if (child.group == own.group) return "the child shared this program's process group";
  if (groups_of(read_file("/proc/self/stat")).foreground != own.group) {
    return "the terminal was not given back";
  }
  if (handoff.events != "release reclaim ") return "hand-off after the end: " + handoff.events;
  return "ok";
}

const bool inner_run_done = [] {
  const char* mark = std::getenv("ORV_FOREGROUND_MARK");
  if (mark == nullptr) return false;
  write_file(mark, hand_off_inside_a_terminal(fs::path(mark).parent_path()));
  std::exit(0);
}();

TEST(ForegroundTest, ChildRunsInTheTerminalForegroundAndGivesItBack) {
  if (!fs::exists("/usr/bin/script")) GTEST_SKIP() << "script(1) is not installed";
  orv_test::ScratchDir dir;
  std::string mark = dir.file("mark");
  setenv("ORV_FOREGROUND_MARK", mark.c_str(), 1);
  std::string self = fs::read_symlink("/proc/self/exe");
  int task = platform::start_program({"/usr/bin/script", "-qec", self, "/dev/null"});
  ASSERT_GE(task, 32);
  ASSERT_TRUE(wait_for_end(task, 60));
  EXPECT_EQ(read_file(mark), "ok");
  unsetenv("ORV_FOREGROUND_MARK");
}

}  // namespace
