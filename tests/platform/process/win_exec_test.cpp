/*
 * Starts real shell scripts through WinExec and start_program and watches them through the task
 * list. A start returns a number from 32 up for a running task, or a smaller error code. Tests
 * then poll IsTask until the child has ended and compare what the script wrote, its exit status or
 * the recorded terminal events. Scripts that must stay alive for a while loop until the test
 * creates a "gate" file, so the test decides when they end. The fixture puts PATH, the current
 * directory and the terminal hand-off back, since all three belong to the whole process.
 */
#include "platform/process/win_exec.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/process/child_exit_notifier.h"
#include "platform/process/task_list.h"
#include "platform/process/terminal_handoff.h"
#include "tests/platform/process/script_files.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using orv_test::read_file;
using orv_test::ScratchDir;
using orv_test::write_script;
using platform::IsTask;
using platform::WinExec;

// Keeps checking the task as a caller's message loop would; false if it never ends.
bool wait_for_end(int task) {
  // 2000 checks 5 ms apart give a child about ten seconds before the test counts it as hung.
  for (int i = 0; i < 2000; ++i) {
    if (!IsTask(task)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// Gives each test a scratch directory with a "bin" of scripts and an output file. The script "rec"
// records how it was called, which lets tests see how a command line was split. run() waits for
// the child, so the output is complete when it returns.
class WinExecTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    saved_cwd_ = fs::current_path();
    bin_ = dir_.file("bin");
    fs::create_directory(bin_);
    out_ = dir_.file("out");
    // Writes its name and each argument on a line of its own.
    write_script(
        bin_ + "/rec",
        "{ echo \"$(basename \"$0\")\"; for a in \"$@\"; do echo \"$a\"; done; } > " + out_);
  }
  void TearDown() override {
    setenv("PATH", saved_path_.c_str(), 1);
    fs::current_path(saved_cwd_);
    // The hand-off tests register an object local to the test; leaving the pointer set would have
    // later starts call an object that is gone.
    platform::set_terminal_handoff(nullptr);
  }
  // Runs the command line to its end; returns the start's result.
  int run(const std::string& line, int show = platform::kStartShowNormal) {
    // Below 32 nothing was started and there is no task to wait for.
    int result = WinExec(line, show);
    if (result >= 32) {
      EXPECT_TRUE(wait_for_end(result)) << line;
    }
    return result;
  }

  ScratchDir dir_;
  std::string bin_, out_, saved_path_;
  fs::path saved_cwd_;
};

TEST_F(WinExecTest, SplitsTheCommandLineAtBlanksAndTabs) {
  EXPECT_GE(run(bin_ + "/rec  one\ttwo   \"three four\" $HOME"), 32);
  // Runs of blanks and tabs separate words without making empty ones. Quotes have no meaning, so
  // "three four" arrives as two words with a quote mark on each, and $HOME is not expanded because
  // no shell reads the line.
  EXPECT_EQ(read_file(out_), "rec\none\ntwo\n\"three\nfour\"\n$HOME\n");
}

TEST_F(WinExecTest, StartsFromAnArgumentVectorWithBlanksKept) {
  // sh -c takes the word after the script as $0 and the next as $1, so the script writes its one
  // argument into out_. Blanks and semicolon survive because the vector is not split again.
  int task = platform::start_program({"/bin/sh", "-c", "echo \"$1\" > \"$0\"", out_, "a  b;c"});
  ASSERT_GE(task, 32);
  ASSERT_TRUE(wait_for_end(task));
  EXPECT_EQ(read_file(out_), "a  b;c\n");
}

TEST_F(WinExecTest, FindsProgramsOnThePathAndThenInTheCurrentDirectory) {
  std::string cwd = dir_.file("cwd");
  fs::create_directory(cwd);
  // A decoy: if the current directory were searched first, the output would be "cwd".
  write_script(cwd + "/rec", "echo cwd > " + out_);
  write_script(cwd + "/here", "echo here > " + out_);
  fs::current_path(cwd);
  // The system directories stay on the path because "rec" itself runs basename.
  setenv("PATH", (bin_ + ":/usr/bin:/bin").c_str(), 1);

  EXPECT_GE(run("rec.exe x"), 32);  // on the path, ".exe" dropped, ahead of ./rec
  EXPECT_EQ(read_file(out_), "rec\nx\n");
  // Not on the path, so the current directory is tried, where the upper-case name finds the file
  // "here".
  EXPECT_GE(run("HERE"), 32);
  EXPECT_EQ(read_file(out_), "here\n");
}

TEST_F(WinExecTest, ProgramsThatCannotStartGiveErrorCodes) {
  write_script(bin_ + "/plain", "exit 0", /*executable=*/false);
  orv_test::write_file(bin_ + "/garbage", "\x7f\x01 not a program\n");
  fs::permissions(bin_ + "/garbage", fs::perms::owner_all);
  write_script(bin_ + "/noshell", "");
  // The file is executable, but its interpreter does not exist. The system reports that as a
  // missing file, hence code 2 and not 11 in the table.
  orv_test::write_file(bin_ + "/noshell", "#!/no/such/interpreter\n");
  setenv("PATH", bin_.c_str(), 1);
  struct Row {
    std::string line;
    int code;
  };
  // Code 2 stands for nothing found to start, which includes an empty line and a directory; 11 is
  // for a file that is there but cannot be run. Both codes are checked for names looked up on the
  // path and for full paths.
  const Row rows[] = {
      {"", 2},
      {"   ", 2},
      {"no-such-program arg", 2},
      {bin_ + "/no-such-program", 2},
      {"plain", 11},
      {bin_ + "/plain", 11},
      {"garbage", 11},
      {"noshell", 2},
      {dir_.path(), 2},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(WinExec(row.line, platform::kStartShowNormal), row.code) << row.line;
  }
}

// A word holding a NUL byte would reach the program cut there: nothing starts.
TEST_F(WinExecTest, AWordHoldingANulByteStartsNothing) {
  std::string marker = dir_.file("started");
  write_script(bin_ + "/mark", "touch " + marker);
  setenv("PATH", bin_.c_str(), 1);
  using Words = std::vector<std::string>;
  // Six bytes: "mark", the NUL and "x". Cut at the NUL, the word would name the script made above.
  EXPECT_EQ(platform::start_program(Words{std::string("mark\0x", 6)}, platform::kStartShowNormal),
            2);
  // Here the program name is good and only its argument holds a NUL.
  EXPECT_EQ(
      platform::start_program(Words{"mark", std::string("a\0b", 3)}, platform::kStartShowNormal),
      2);
  // The fourth parameter's words are held to the same rule as the arguments.
  EXPECT_EQ(platform::start_program(Words{"mark"}, platform::kStartShowNormal,
                                    Words{std::string("X=a\0b", 5)}),
            2);
  EXPECT_FALSE(fs::exists(marker));
}

TEST_F(WinExecTest, TaskListFindsTheStartedTaskUntilItEnds) {
  std::string gate = dir_.file("gate");
  write_script(bin_ + "/Waiter", "while [ ! -e " + gate + " ]; do sleep 0.01; done");
  int instance = WinExec(bin_ + "/Waiter", platform::kStartShowNormal);
  ASSERT_GE(instance, 32);

  // Walks the list from its first entry, which must be this program itself. On success the entry
  // is left filled in for the started task.
  auto find = [&](platform::TaskEntry& entry) {
    if (!platform::TaskFirst(entry)) return false;
    EXPECT_EQ(entry.task, platform::GetCurrentTask());
    do {
      if (entry.instance == instance) return true;
    } while (platform::TaskNext(entry));
    return false;
  };
  platform::TaskEntry entry;
  ASSERT_TRUE(find(entry));
  // The module name is the program's file name in capitals, without its directory.
  EXPECT_EQ(entry.module, "WAITER");
  EXPECT_EQ(entry.parent, platform::GetCurrentTask());
  EXPECT_TRUE(IsTask(entry.task));
  EXPECT_TRUE(IsTask(platform::GetCurrentTask()));
  int status;
  // While the task runs there is no exit status to give.
  EXPECT_FALSE(platform::task_exit_status(entry.task, status));

  orv_test::write_file(gate, "");
  ASSERT_TRUE(wait_for_end(entry.task));
  EXPECT_FALSE(find(entry));
  // The ended task has left the list, but its exit status can still be asked for.
  EXPECT_TRUE(platform::task_exit_status(instance, status));
  EXPECT_EQ(status, 0);
}

TEST_F(WinExecTest, EndedTasksKeepTheirExitStatus) {
  struct Row {
    const char* body;
    int status;
  };
  // A child killed by a signal reports 128 plus the signal number, as shells do: kill -9 gives
  // 137.
  const Row rows[] = {{"exit 0", 0}, {"exit 3", 3}, {"kill -9 $$", 128 + 9}};
  for (const Row& row : rows) {
    write_script(bin_ + "/status", row.body);
    int task = run(bin_ + "/status");
    ASSERT_GE(task, 32);
    // A value no row expects, so a status that was never stored would show.
    int status = -100;
    EXPECT_TRUE(platform::task_exit_status(task, status)) << row.body;
    EXPECT_EQ(status, row.status) << row.body;
  }
  int status;
  EXPECT_FALSE(platform::task_exit_status(12345, status));
}

TEST_F(WinExecTest, AnEndedChildWakesTheMessageLoop) {
  ASSERT_GE(platform::child_exit_fd(), 0);
  // Children of earlier tests in this process may have left a wake-up behind. The first drain
  // removes it, and the second must then find nothing.
  platform::drain_child_exit_fd();
  EXPECT_FALSE(platform::drain_child_exit_fd());
  ASSERT_GE(run(bin_ + "/rec"), 32);
  // run() has already seen the task end through IsTask, and the wake-up must still be there for
  // the message loop.
  EXPECT_TRUE(platform::drain_child_exit_fd());
}

// Adds a word for each call to one string, so a comparison checks the number of calls and their
// order together.
class RecordingHandoff : public platform::TerminalHandoff {
 public:
  void release_terminal() override { events += "release "; }
  void reclaim_terminal() override { events += "reclaim "; }
  std::string events;
};

TEST_F(WinExecTest, TerminalIsReleasedForTheChildrenAndReclaimedAfterTheLast) {
  RecordingHandoff handoff;
  platform::set_terminal_handoff(&handoff);
  std::string gate1 = dir_.file("gate1"), gate2 = dir_.file("gate2");
  write_script(bin_ + "/wait1", "while [ ! -e " + gate1 + " ]; do sleep 0.01; done");
  write_script(bin_ + "/wait2", "while [ ! -e " + gate2 + " ]; do sleep 0.01; done");

  int first = WinExec(bin_ + "/wait1", platform::kStartShowNormal);
  ASSERT_GE(first, 32);
  EXPECT_EQ(handoff.events, "release ");
  int second = WinExec(bin_ + "/wait2", platform::kStartShowNormal);
  ASSERT_GE(second, 32);
  orv_test::write_file(gate1, "");
  ASSERT_TRUE(wait_for_end(first));
  EXPECT_EQ(handoff.events, "release ");  // the second still runs
  orv_test::write_file(gate2, "");
  ASSERT_TRUE(wait_for_end(second));
  EXPECT_EQ(handoff.events, "release reclaim ");
}

TEST_F(WinExecTest, AFailedStartGivesTheTerminalBack) {
  RecordingHandoff handoff;
  platform::set_terminal_handoff(&handoff);
  write_script(bin_ + "/broken", "");
  orv_test::write_file(bin_ + "/broken", "#!/no/such/interpreter\n");
  EXPECT_EQ(WinExec(bin_ + "/broken", platform::kStartShowNormal), 2);
  // The script was found, so the terminal was handed over before the start failed, and it has to
  // come back although no child ever ran.
  EXPECT_EQ(handoff.events, "release reclaim ");
  EXPECT_EQ(WinExec(bin_ + "/missing", platform::kStartShowNormal), 2);
  EXPECT_EQ(handoff.events, "release reclaim ");  // nothing was started, nothing handed over
}

TEST_F(WinExecTest, HiddenChildrenKeepOffTheTerminal) {
  RecordingHandoff handoff;
  platform::set_terminal_handoff(&handoff);
  // Prints what the child's standard input is connected to.
  write_script(bin_ + "/input", "readlink /proc/self/fd/0 > " + out_);
  ASSERT_GE(run(bin_ + "/input", platform::kStartHidden), 32);
  EXPECT_EQ(read_file(out_), "/dev/null\n");
  EXPECT_EQ(handoff.events, "");
}

}  // namespace
