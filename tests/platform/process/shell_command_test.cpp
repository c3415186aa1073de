#include "platform/process/shell_command.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/process/task_list.h"
#include "platform/process/win_exec.h"
#include "tests/support/test_support.h"

namespace {

using orv_test::read_file;
using orv_test::ScratchDir;

// Runs argv to its end; the task's exit status, or -1000 when it did not start or end.
int run(const std::vector<std::string>& argv, const std::string& error_output = "") {
  int task = platform::start_program(argv, platform::kStartShowNormal, {}, error_output);
  if (task < 32) return -1000;
  for (int i = 0; i < 2000 && platform::IsTask(task); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  int status = -1000;
  platform::task_exit_status(task, status);
  return status;
}

TEST(ShellCommand, TheFileNameIsOneQuotedWord) {
  struct Row {
    const char* name;
    std::string command, file, expected;
  } rows[] = {
      {"in place of %s", "lpr %s -x", "/tmp/f", "lpr '/tmp/f' -x"},
      {"appended without %s", "lpr", "/tmp/f", "lpr '/tmp/f'"},
      {"only the first %s", "pr %s %s", "f", "pr 'f' %s"},
      {"blanks and dollars stay literal", "cat %s", "/tmp/a b $HOME", "cat '/tmp/a b $HOME'"},
      {"a single quote", "cat %s", "it's", "cat 'it'\\''s'"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(platform::command_with_file(r.command, r.file), r.expected);
  }
}

// What the shell makes of it: the odd name reaches the program as the one file it is, and the
// rest of the line is shell syntax.
TEST(ShellCommand, TheShellRunsTheLineWithTheNameIntact) {
  ScratchDir dir;
  std::string odd = dir.file("it's a $HOME; file");
  orv_test::write_file(odd, "text\n");
  std::string out = dir.file("out");
  std::string line = platform::command_with_file("cat %s | tr a-z A-Z >> '" + out + "'", odd);
  EXPECT_EQ(run(platform::shell_argv(line)), 0);
  EXPECT_EQ(read_file(out), "TEXT\n");
  EXPECT_EQ(run(platform::shell_argv("exit 5")), 5);
}

TEST(ShellCommand, ErrorOutputGoesToTheGivenFile) {
  ScratchDir dir;
  std::string errors = dir.file("errors");
  orv_test::write_file(errors, "old text that is replaced\n");
  EXPECT_EQ(run(platform::shell_argv("echo to-stdout; echo oops >&2; exit 2"), errors), 2);
  EXPECT_EQ(read_file(errors), "oops\n");
}

// Without a terminal the key is read from standard input; /dev/null gives none at once.
TEST(ShellCommand, ThenKeyKeepsTheCommandsStatus) {
  ScratchDir dir;
  std::string out = dir.file("out");
  std::vector<std::string> argv =
      platform::shell_argv_then_key("echo ran > '" + out + "'; exit 6", "Press a key: ");
  argv[2] = "exec < /dev/null > /dev/null; " + argv[2];
  EXPECT_EQ(run(argv), 6);
  EXPECT_EQ(read_file(out), "ran\n");
}

}  // namespace
