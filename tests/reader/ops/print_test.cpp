/*
 * Checks printing, running outside programs and the shell escape by really starting programs. The
 * fixture writes a small shell script that records its arguments and the file it was given, and
 * tests compare that record, the print file, the terminal output and error_text with what they
 * expect. Printing copies the tagged messages, or the current one when none is tagged, to the
 * print file and then runs the print command on it. run_command returns 0 once a program has
 * started and ended, and a start error code otherwise.
 */
#include "reader/ops/print.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>

#include "platform/win/win.h"
#include "reader/ops/run_command.h"
#include "reader/ops/shell.h"
#include "tests/reader/ops/ops_fixture.h"

namespace orv {
namespace {

// A stand-in for the user's print command and shell commands: it records its arguments and
// the file it was given.
class OutsideCommands : public OpsFixture {
 protected:
  void SetUp() override {
    OpsFixture::SetUp();
    open_folder("folder", simple_folder({"one", "two", "three"}));
    folder_state.current = 2;
    recorder = dir.file("record.sh");
    record = dir.file("record.txt");
    // The script writes each argument in brackets, so word splitting can be seen, then a newline,
    // then the contents of the first argument if that is a file. It exits with 7 so that a caller
    // passing on the program's own status would be noticed.
    orv_test::write_file(recorder,
                         "#!/bin/sh\n"
                         "for a in \"$@\"; do printf '[%s]' \"$a\"; done > " +
                             record +
                             "\n"
                             "echo >> " +
                             record +
                             "\n"
                             "if [ -f \"$1\" ]; then cat \"$1\" >> " +
                             record +
                             "; fi\n"
                             "exit 7\n");
    chmod(recorder.c_str(), 0755);
  }
  std::string recorder, record;
};

// Without a "%s" the file name goes after the command, with a space between.
TEST(PrintCommand, TheOptionIsAFormatWhenItHoldsPercentS) {
  EXPECT_EQ(print_command_for("lpr %s -x", "/tmp/orvprint.tmp"), "lpr /tmp/orvprint.tmp -x");
  EXPECT_EQ(print_command_for("print", "/tmp/orvprint.tmp"), "print /tmp/orvprint.tmp");
  // Only the one "%s" is filled; anything else in the option is the user's text.
  EXPECT_EQ(print_command_for("pr %s %d %n", "f"), "pr f %d %n");
}

TEST_F(OutsideCommands, PrintingTheCurrentMessageRunsThePrintCommandOnThePrintFile) {
  options.print.expanded = recorder + " %s --copies=2";
  EXPECT_EQ(print_messages(), 1);
  std::string file = print_file_name();
  EXPECT_EQ(file, options.tmpdir.expanded + "orvprint.tmp");
  // The Status line is not in the source folder; it is added when the message is copied out.
  std::string printed =
      "From: Sender 2 <sender2@example.com>\nSubject: two\nStatus: OR\n\nBody of two\n";
  EXPECT_EQ(orv_test::read_file(file), printed);  // no separator lines
  EXPECT_EQ(orv_test::read_file(record), "[" + file + "][--copies=2]\n" + printed);
  // Nothing was tagged, so message 2 carries a tag only while it is being printed, and printing
  // must not mark it deleted either.
  EXPECT_EQ(folder_state.message(2)->status & (TAGGED | DELETED), 0);
  EXPECT_NE(terminal.output.find("Message sent to print."), std::string::npos);
  EXPECT_EQ(error_text, "Message 2 copied to folder " + file + ".");
}

TEST_F(OutsideCommands, ThePrintCommandAndTheReportsGetTheLinuxPath) {
  // The path rules leave tmpdir in DOS form: "\tmp\...\tmp\".
  std::string dos_tmp = dir.path() + "/";
  // Every slash becomes a backslash, while the command and the report must still get the path with
  // slashes.
  for (char& c : dos_tmp) c = c == '/' ? '\\' : c;
  options.tmpdir.expanded = dos_tmp;
  options.print.expanded = recorder + " %s";
  EXPECT_EQ(print_messages(), 1);
  const std::string native = dir.file("orvprint.tmp");
  EXPECT_TRUE(orv_test::read_file(record).starts_with("[" + native + "]\n"))
      << orv_test::read_file(record);
  EXPECT_EQ(error_text, "Message 2 copied to folder " + native + ".");
}

// The separator follows each message, the last one included, so three messages give three
// separators and the file ends with one.
TEST_F(OutsideCommands, ThreeTaggedMessagesWithThePrintSeparator) {
  options.print.expanded = recorder;
  options.printsep = "=====\n";
  for (int i = 1; i <= 3; ++i) folder_state.message(i)->status |= TAGGED;
  std::vector<std::string> reports;
  EXPECT_EQ(print_messages(), 1);
  std::string bytes = orv_test::read_file(print_file_name());
  size_t seps = 0;
  for (size_t at = bytes.find("=====\n"); at != std::string::npos;
       at = bytes.find("=====\n", at + 1))
    ++seps;
  EXPECT_EQ(seps, 3u);
  EXPECT_EQ(bytes.substr(bytes.size() - 6), "=====\n");
  // The report comes from the last message. The print file already exists by then, hence
  // "appended" where a single message says "copied".
  EXPECT_EQ(error_text, "Message 3 appended to folder " + print_file_name() + ".");
  EXPECT_NE(terminal.output.find("Messages sent to print."), std::string::npos);
  // Printing takes the tags off the messages it has handled.
  for (int i = 1; i <= 3; ++i) EXPECT_FALSE(folder_state.message(i)->status & TAGGED);
}

TEST_F(OutsideCommands, ASecondPrintAsksBeforeOverwritingAndNLeavesEverything) {
  options.print.expanded = recorder;
  orv_test::write_file(print_file_name(), "earlier printout\n");
  folder_state.message(3)->status |= TAGGED;
  terminal.type("X\rn");  // other keys, Enter's carriage return included, are ignored
  EXPECT_EQ(print_messages(), 0);
  EXPECT_NE(terminal.output.find("Print file already exists. Overwrite? y/n (n):"),
            std::string::npos);
  EXPECT_EQ(orv_test::read_file(print_file_name()), "earlier printout\n");
  // No record means that the print command was not started after the refusal.
  EXPECT_FALSE(std::filesystem::exists(record));
  EXPECT_TRUE(folder_state.message(3)->status & TAGGED);
  EXPECT_FALSE(folder_state.message(2)->status & TAGGED);  // the temporary tag went again

  // Message 3 kept its tag through the refusal, so the second try prints it and not the current
  // message 2.
  terminal.type("y");
  EXPECT_EQ(print_messages(), 1);
  EXPECT_NE(orv_test::read_file(print_file_name()).find("Subject: three"), std::string::npos);
}

// The missing option is noticed before any message is copied, so no print file is left behind.
TEST_F(OutsideCommands, NoPrintCommandSaysSo) {
  options.print.expanded.clear();
  EXPECT_EQ(print_messages(), 0);
  EXPECT_EQ(error_text, "Don't know how to print - option \"printmail\" undefined!");
  EXPECT_FALSE(std::filesystem::exists(print_file_name()));
}

// This code comes from failing to start the program, not from a program's own exit status.
TEST_F(OutsideCommands, APrintCommandThatCannotStartReportsItsCode) {
  options.print.expanded = dir.file("no-such-printer") + " %s";
  EXPECT_EQ(print_messages(), 0);
  EXPECT_EQ(error_text, "Printout failed with return code 2.");
}

TEST_F(OutsideCommands, RunCommandWaitsAndIgnoresTheProgramsOwnStatus) {
  // The script ends with status 7, yet the result is 0 because the program did start.
  EXPECT_EQ(run_command(recorder + " " + dir.file("folder") + " two"), 0);
  // The program has ended by the time run_command returns: its record is complete.
  std::string r = orv_test::read_file(record);
  // Searching backwards from position 0 can match only there, so this tests how the record begins.
  EXPECT_EQ(r.rfind("[" + dir.file("folder") + "][two]\n", 0), 0u);
  EXPECT_NE(r.find("Body of three"), std::string::npos);
}

// The window procedure below is a lambda without captures, so it counts in a variable at namespace
// scope.
int timer_ticks = 0;

TEST_F(OutsideCommands, RunCommandKeepsDispatchingWindowMessagesWhileItWaits) {
  namespace win = platform::win;
  win::RegisterClass({"OpsTickCounter",
                      [](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) -> win::LRESULT {
                        if (m == win::WM_TIMER) ++timer_ticks;
                        return win::DefWindowProc(h, m, w, l);
                      },
                      "", ""});
  win::HWND counter = win::CreateWindow("OpsTickCounter", "ticks", 0, 0, 0, 10, 2);
  ASSERT_NE(counter, 0);
  timer_ticks = 0;
  // One tick is due every 20 ms, so the 0.4 seconds of waiting leave room for 400 / 20 = 20.
  win::SetTimer(counter, 1, 20);
  auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(run_command("sleep 0.4"), 0);
  auto waited = std::chrono::steady_clock::now() - started;
  // The timer is stopped before its window goes away.
  win::KillTimer(counter, 1);
  win::DestroyWindow(counter);
  // A wait shorter than the sleep would mean that run_command returned before the program ended.
  EXPECT_GE(waited, std::chrono::milliseconds(400));
  // The bound is far below 20 so that a slow machine still passes, but a wait that dispatched no
  // messages would count none.
  EXPECT_GE(timer_ticks, 5);  // about 20 were due while the program ran
}

TEST_F(OutsideCommands, RunCommandReportsAProgramThatCannotStart) {
  EXPECT_EQ(run_command(dir.file("missing-program")), 2);
  EXPECT_EQ(error_text, "The command returned exit status 2.\n");
}

TEST_F(OutsideCommands, ShellEscapeRunsTheTypedLineAsItIs) {
  // The text up to the newline is the command, and the x after it answers the request for a key.
  terminal.type(recorder + " a;b $HOME\nx");
  EXPECT_EQ(shell_escape(), 1);
  // No shell in front: ';' and '$' reach the program unchanged.
  EXPECT_EQ(orv_test::read_file(record), "[a;b][$HOME]\n");
  EXPECT_NE(terminal.output.find("Press any key to return to ORV: "), std::string::npos);
  EXPECT_TRUE(terminal.keys.empty());  // the key after the command was read
  EXPECT_EQ(error_text, "");
}

TEST_F(OutsideCommands, ShellEscapeWithNothingTypedReturnsAtOnce) {
  terminal.type("\nnot read");
  EXPECT_EQ(shell_escape(), 0);
  EXPECT_EQ(terminal.output.find("Press any key"), std::string::npos);
  // The 8 characters of "not read" are all still queued, so neither the command nor a closing key
  // prompt took them.
  EXPECT_EQ(terminal.keys.size(), 8u);
}

// A failed start still waits for a key and returns 1; the code appears in the message only.
TEST_F(OutsideCommands, ShellEscapeShowsTheStartError) {
  terminal.type(dir.file("missing") + "\nx");
  EXPECT_EQ(shell_escape(), 1);
  EXPECT_EQ(error_text, "Return code was 2.");
}

TEST_F(OutsideCommands, PipeIsNotOffered) {
  EXPECT_EQ(pipe_messages(), -1);
  EXPECT_EQ(error_text, "do_pipe: Not available in MSDOS");
}

}  // namespace
}  // namespace orv
