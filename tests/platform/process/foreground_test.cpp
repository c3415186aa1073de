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

// Run only by the test below, inside the pseudo-terminal.
TEST(ForegroundTest, DISABLED_InsideATerminal) {
  const char* mark = std::getenv("ORV_FOREGROUND_MARK");
  ASSERT_NE(mark, nullptr);
  std::string dir = fs::path(mark).parent_path();
  ProcessGroups own = groups_of(read_file("/proc/self/stat"));
  ASSERT_EQ(own.group, own.foreground) << "script(1) should make the test the foreground";

  RecordingHandoff handoff;
  platform::set_terminal_handoff(&handoff);
  // Stops itself as Ctrl-Z would, then records its groups once it has been continued.
  write_script(dir + "/child", "kill -TSTP $$; cat /proc/self/stat > " + dir + "/stat");
  int task = platform::WinExec(dir + "/child", platform::kStartShowNormal);
  ASSERT_GE(task, 32);
  EXPECT_EQ(handoff.events, "release ");
  ASSERT_TRUE(wait_for_end(task, 20)) << "a stopped child should have been continued";

  ProcessGroups child = groups_of(read_file(dir + "/stat"));
  EXPECT_EQ(child.group, child.foreground) << "the child should own the terminal";
  EXPECT_NE(child.group, own.group) << "keyboard signals should not reach this program";
  ProcessGroups after = groups_of(read_file("/proc/self/stat"));
  EXPECT_EQ(after.foreground, own.group) << "the terminal should be back";
  EXPECT_EQ(handoff.events, "release reclaim ");
  platform::set_terminal_handoff(nullptr);
  if (!HasFailure()) write_file(mark, "ok");
}

TEST(ForegroundTest, ChildRunsInTheTerminalForegroundAndGivesItBack) {
  if (!fs::exists("/usr/bin/script")) GTEST_SKIP() << "script(1) is not installed";
  orv_test::ScratchDir dir;
  std::string mark = dir.file("mark");
  setenv("ORV_FOREGROUND_MARK", mark.c_str(), 1);
  std::string self = fs::read_symlink("/proc/self/exe");
  std::string inner = self +
                      " --gtest_also_run_disabled_tests"
                      " --gtest_filter=ForegroundTest.DISABLED_InsideATerminal";
  int task = platform::start_program({"/usr/bin/script", "-qec", inner, "/dev/null"});
  ASSERT_GE(task, 32);
  ASSERT_TRUE(wait_for_end(task, 60));
  int status = -1;
  EXPECT_TRUE(platform::task_exit_status(task, status));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read_file(mark), "ok") << "the test inside the terminal did not pass";
  unsetenv("ORV_FOREGROUND_MARK");
}

}  // namespace
