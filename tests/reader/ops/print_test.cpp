/*
 * Checks printing, running a program and the shell escape by letting real commands run in a
 * scratch directory. The fixture writes a shell script that notes its arguments and the content of
 * its first one, so a test can compare what a command received after the call has returned.
 * Printing goes through a print file in tmpdir, which is handed to the command and removed
 * afterwards; the tests cover a file left over from before, failing commands and paths in DOS
 * form. The remaining tests compare how run_command and shell_escape wait for a command and report
 * its result.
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
    reader.folder.current = 2;
    recorder = dir.file("record.sh");
    record = dir.file("record.txt");
    // Each argument is written in brackets, as in "[file][--copies=2]", followed by a line end and
    // the content of the first argument if it names a file. The content has to be copied while the
    // script runs, because the print file is gone afterwards. The first redirection truncates the
    // record, so it shows the latest run only.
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
                             "exit 0\n");
    // The commands call the script by its path, which needs the execute permission.
    chmod(recorder.c_str(), 0755);
  }
  std::string recorder, record;
};

// An option without "%s" gets the quoted file name appended after a blank.
TEST(PrintCommand, TheOptionIsAFormatWhenItHoldsPercentS) {
  // The name is one word for the shell, whatever it holds.
  EXPECT_EQ(print_command_for("lpr %s -x", "/tmp/orvprint.tmp"), "lpr '/tmp/orvprint.tmp' -x");
  EXPECT_EQ(print_command_for("print", "/tmp/orvprint.tmp"), "print '/tmp/orvprint.tmp'");
  // Inside single quotes the shell leaves $HOME alone. The apostrophe itself needs the sequence
  // '\'' that closes the quotes, adds an escaped apostrophe and opens them again.
  EXPECT_EQ(print_command_for("lpr", "/tmp/it's $HOME"), "lpr '/tmp/it'\\''s $HOME'");
  // Only the one "%s" is filled; anything else in the option is the user's text.
  EXPECT_EQ(print_command_for("pr %s %d %n", "f"), "pr 'f' %d %n");
}

TEST(PrintCommand, TheDefaultBecomesLprWhereThereIsNoPrintProgram) {
  orv_test::ScratchDir bin;
  // Copied into a string at once, because the pointer from getenv need not stay valid after
  // setenv.
  std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
  // The default "print %s" is replaced only when lpr can be found and print cannot. With neither
  // program it stays as it is, and so does an option that differs from the default, even by one
  // "-x".
  struct Row {
    const char* name;
    std::vector<std::string> programs;
    std::string option, used;
  } rows[] = {
      {"lpr only", {"lpr"}, "print %s", "lpr %s"},
      {"print is there", {"lpr", "print"}, "print %s", "print %s"},
      {"neither", {}, "print %s", "print %s"},
      {"the user's own command", {"lpr"}, "print %s -x", "print %s -x"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Starts each row with an empty directory, so programs of the row before cannot be found.
    std::filesystem::remove_all(bin.file("bin"));
    std::filesystem::create_directory(bin.file("bin"));
    for (const std::string& p : r.programs) {
      orv_test::write_file(bin.file("bin/" + p), "#!/bin/sh\n");
      chmod(bin.file("bin/" + p).c_str(), 0755);
    }
    // PATH names this directory alone; an lpr or print installed on the machine would otherwise
    // decide the result.
    setenv("PATH", bin.file("bin").c_str(), 1);
    EXPECT_EQ(print_command_option(r.option), r.used);
  }
  // The environment belongs to the whole process, so the old search path is put back for the tests
  // that follow.
  setenv("PATH", saved.c_str(), 1);
}

TEST_F(OutsideCommands, PrintingTheCurrentMessageRunsThePrintCommandOnThePrintFile) {
  reader.options.print.expanded = recorder + " %s --copies=2";
  EXPECT_EQ(print_messages(reader), 1);
  std::string file = print_file_name(reader.options);
  // The name is added directly to tmpdir, so that option has to end in a separator.
  EXPECT_EQ(file, reader.options.tmpdir.expanded + "orvprint.tmp");
  // What is printed begins at the header "From:", without the folder's own "From " separator line.
  std::string printed =
      "From: Sender 2 <sender2@example.com>\nSubject: two\nStatus: OR\n\nBody of two\n";
  EXPECT_EQ(orv_test::read_file(record), "[" + file + "][--copies=2]\n" + printed);
  EXPECT_FALSE(std::filesystem::exists(file));  // removed once printed
  EXPECT_EQ(reader.folder.message(2)->status & (TAGGED | DELETED), 0);
  EXPECT_NE(terminal.output.find("Message sent to print."), std::string::npos);
  EXPECT_EQ(reader.screen.error_text, "Message sent to print.");
}

// The print command is a shell command line: redirections work, and a second print finds no
// print file left over to ask about.
TEST_F(OutsideCommands, ThePrintCommandRunsThroughTheShell) {
  std::string printed = dir.file("printed.txt");
  // With ">>" both printouts collect in one file, so the second run can be checked together with
  // the first.
  reader.options.print.expanded = "cat %s >> '" + printed + "'";
  EXPECT_EQ(print_messages(reader), 1);
  reader.folder.current = 3;
  EXPECT_EQ(print_messages(reader), 1);
  EXPECT_EQ(terminal.output.find("already exists"), std::string::npos);
  std::string both = orv_test::read_file(printed);
  EXPECT_NE(both.find("Subject: two\n"), std::string::npos) << both;
  EXPECT_NE(both.find("Subject: three\n"), std::string::npos) << both;
  EXPECT_EQ(reader.screen.error_text, "Message sent to print.");
}

TEST_F(OutsideCommands, AFailedPrintCommandShowsItsStatusAndErrorOutput) {
  // Only the last line of the error output is reported, so "first" does not appear. Status 127 is
  // the shell's code for a command it cannot find, and it adds the hint about the print option.
  // The expected wording of that row depends on how /bin/sh phrases the error.
  struct Row {
    const char* name;
    std::string command;  // %D: the scratch directory
    std::string error;
  } rows[] = {
      {"fails", "echo first >&2; echo 'lpr: no default destination' >&2; exit 3",
       "Printout failed with return code 3. lpr: no default destination"},
      {"fails silently", "exit 1", "Printout failed with return code 1."},
      {"names no program", "%D/no-such-printer %s",
       "Printout failed with return code 127. /bin/sh: 1: %D/no-such-printer: not found - set "
       "the print option: o, then P)rint (e.g. lpr %s)"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Puts the scratch path into both the command and the expected text, since it is known only at
    // run time. The search restarts at the beginning after each replacement and ends because the
    // path itself holds no "%D".
    auto with_dir = [&](std::string text) {
      for (size_t at; (at = text.find("%D")) != std::string::npos;) text.replace(at, 2, dir.path());
      return text;
    };
    reader.options.print.expanded = with_dir(r.command);
    EXPECT_EQ(print_messages(reader), 0);
    EXPECT_EQ(reader.screen.error_text, with_dir(r.error));
    // Both working files must go after a failure too; a print file left behind would make the next
    // row ask about overwriting.
    EXPECT_FALSE(std::filesystem::exists(print_file_name(reader.options)));
    EXPECT_FALSE(std::filesystem::exists(reader.options.tmpdir.expanded + "orvprint.err"));
  }
}

TEST_F(OutsideCommands, ThePrintCommandAndTheReportsGetTheLinuxPath) {
  // The path rules leave tmpdir in DOS form: "\tmp\...\tmp\".
  std::string dos_tmp = dir.path() + "/";
  // Turns every slash round, so "/tmp/x/" becomes "\tmp\x\".
  for (char& c : dos_tmp) c = c == '/' ? '\\' : c;
  reader.options.tmpdir.expanded = dos_tmp;
  // The option's expansion leaves the program in DOS form too.
  std::string dos_recorder = recorder;
  for (char& c : dos_recorder) c = c == '/' ? '\\' : c;
  reader.options.print.expanded = dos_recorder + " %s";
  EXPECT_EQ(print_messages(reader), 1);
  const std::string native = dir.file("orvprint.tmp");
  // The script sees the name with forward slashes, and the record exists at all only because the
  // program's own path was converted as well.
  EXPECT_TRUE(orv_test::read_file(record).starts_with("[" + native + "]\n"))
      << orv_test::read_file(record);
}

TEST_F(OutsideCommands, ThreeTaggedMessagesWithThePrintSeparator) {
  reader.options.print.expanded = recorder;
  reader.options.printsep = "=====\n";
  for (int i = 1; i <= 3; ++i) reader.folder.message(i)->status |= TAGGED;
  // Called directly, so the file stays in place: first for counting the separators, then as the
  // existing file that print_messages asks about.
  EXPECT_TRUE(write_print_file(reader, print_file_name(reader.options)));
  EXPECT_EQ(reader.screen.error_text,
            "Message 3 appended to folder " + print_file_name(reader.options) + ".");
  std::string bytes = orv_test::read_file(print_file_name(reader.options));
  size_t seps = 0;
  for (size_t at = bytes.find("=====\n"); at != std::string::npos;
       at = bytes.find("=====\n", at + 1))
    ++seps;
  EXPECT_EQ(seps, 3u);
  // The separator follows every message, the last one included, which is why three messages give
  // three of them and not two.
  EXPECT_EQ(bytes.substr(bytes.size() - 6), "=====\n");
  for (int i = 1; i <= 3; ++i) EXPECT_FALSE(reader.folder.message(i)->status & TAGGED);
  // Writing the print file took the tags away, so they are set again for the second print.
  for (int i = 1; i <= 3; ++i) reader.folder.message(i)->status |= TAGGED;
  terminal.type("y");  // the print file written above is there
  EXPECT_EQ(print_messages(reader), 1);
  EXPECT_NE(terminal.output.find("Messages sent to print."), std::string::npos);
}

TEST_F(OutsideCommands, ASecondPrintAsksBeforeOverwritingAndNLeavesEverything) {
  reader.options.print.expanded = recorder;
  orv_test::write_file(print_file_name(reader.options), "earlier printout\n");
  // With a tagged message present, printing takes that one and not the current message 2.
  reader.folder.message(3)->status |= TAGGED;
  terminal.type("X\rn");  // other keys, Enter's carriage return included, are ignored
  EXPECT_EQ(print_messages(reader), 0);
  EXPECT_NE(terminal.output.find("Print file already exists. Overwrite? y/n (n):"),
            std::string::npos);
  EXPECT_EQ(orv_test::read_file(print_file_name(reader.options)), "earlier printout\n");
  // No record means that the print command was never started after the "n".
  EXPECT_FALSE(std::filesystem::exists(record));
  EXPECT_TRUE(reader.folder.message(3)->status & TAGGED);
  EXPECT_FALSE(reader.folder.message(2)->status & TAGGED);  // the temporary tag went again

  // The tag of message 3 outlived the refusal, so the same message is printed now without tagging
  // it again.
  terminal.type("y");
  EXPECT_EQ(print_messages(reader), 1);
  EXPECT_NE(orv_test::read_file(record).find("Subject: three"), std::string::npos);
}

TEST_F(OutsideCommands, NoPrintCommandSaysSo) {
  reader.options.print.expanded.clear();
  EXPECT_EQ(print_messages(reader), 0);
  EXPECT_EQ(reader.screen.error_text,
            "Don't know how to print - option \"printmail\" undefined! Set \"print = lpr %s\" in "
            "orv.rc, or P)rint in the o)ptions.");
  EXPECT_FALSE(std::filesystem::exists(print_file_name(reader.options)));
}

TEST_F(OutsideCommands, RunCommandWaitsAndIgnoresTheProgramsOwnStatus) {
  EXPECT_EQ(run_command(reader, recorder + " " + dir.file("folder") + " two"), 0);
  // The program has ended by the time run_command returns: its record is complete.
  std::string r = orv_test::read_file(record);
  // Searching backwards from position 0 can match only at the start of the text, so this tests the
  // beginning of the record.
  EXPECT_EQ(r.rfind("[" + dir.file("folder") + "][two]\n", 0), 0u);
  // The first argument is the folder file itself, so the script has copied all its messages into
  // the record.
  EXPECT_NE(r.find("Body of three"), std::string::npos);
}

// Kept outside the test because the window procedure below captures nothing and can reach only
// such a variable.
int timer_ticks = 0;

TEST_F(OutsideCommands, RunCommandKeepsDispatchingWindowMessagesWhileItWaits) {
  namespace win = platform::win;
  // The window procedure counts the timer messages and passes everything on to the default
  // handling.
  win::RegisterClass({"OpsTickCounter",
                      [](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) -> win::LRESULT {
                        if (m == win::WM_TIMER) ++timer_ticks;
                        return win::DefWindowProc(h, m, w, l);
                      },
                      "", ""});
  win::HWND counter = win::CreateWindow("OpsTickCounter", "ticks", 0, 0, 0, 10, 2);
  ASSERT_NE(counter, 0);
  timer_ticks = 0;
  // A tick is due every 20 ms, so 0.4 seconds give about 20. If run_command simply blocked, none
  // would be dispatched before it returned; the low bound of 5 leaves room for a busy machine.
  win::SetTimer(counter, 1, 20);
  auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(run_command(reader, "sleep 0.4"), 0);
  auto waited = std::chrono::steady_clock::now() - started;
  // The timer is stopped before the window it reports to is destroyed.
  win::KillTimer(counter, 1);
  win::DestroyWindow(counter);
  EXPECT_GE(waited, std::chrono::milliseconds(400));
  EXPECT_GE(timer_ticks, 5);  // about 20 were due while the program ran
}

TEST_F(OutsideCommands, RunCommandReportsAProgramThatCannotStart) {
  // A program that cannot be started gives 2 here, whereas the shell escape reports the shell's
  // own 127.
  EXPECT_EQ(run_command(reader, dir.file("missing-program")), 2);
  EXPECT_EQ(reader.screen.error_text, "The command returned exit status 2.\n");
}

TEST_F(OutsideCommands, ShellEscapeRunsTheTypedLineThroughTheShell) {
  // Everything up to the line end is the command and "x" answers the prompt after it. The quotes
  // keep "a;b" one argument, $HOME is expanded, and the pipe and the second command work, all of
  // which needs a shell. The closing "true" makes the status 0, so no error is shown.
  terminal.type(recorder + " 'a;b' \"$HOME\" | cat; true\nx");
  EXPECT_EQ(shell_escape(reader), 1);
  EXPECT_EQ(orv_test::read_file(record), "[a;b][" + std::string(std::getenv("HOME")) + "]\n");
  EXPECT_NE(terminal.output.find("Press any key to return to ORV: "), std::string::npos);
  EXPECT_TRUE(terminal.keys.empty());  // the key after the command was read
  EXPECT_EQ(reader.screen.error_text, "");
}

TEST_F(OutsideCommands, ShellEscapeWithNothingTypedReturnsAtOnce) {
  terminal.type("\nnot read");
  EXPECT_EQ(shell_escape(reader), 0);
  EXPECT_EQ(terminal.output.find("Press any key"), std::string::npos);
  // All eight characters of "not read" are still queued, so no key was waited for.
  EXPECT_EQ(terminal.keys.size(), 8u);
}

TEST_F(OutsideCommands, ShellEscapeShowsTheStartError) {
  terminal.type(dir.file("missing") + "\nx");
  EXPECT_EQ(shell_escape(reader), 1);
  EXPECT_EQ(reader.screen.error_text, "Return code was 127.");  // the shell's "not found"
  // The status of the typed command itself is reported, not only a failure to find it.
  terminal.type("exit 4\nx");
  EXPECT_EQ(shell_escape(reader), 1);
  EXPECT_EQ(reader.screen.error_text, "Return code was 4.");
}

TEST_F(OutsideCommands, PipeIsNotOffered) {
  EXPECT_EQ(pipe_messages(reader.screen), -1);
  EXPECT_EQ(reader.screen.error_text, "do_pipe: Not available in MSDOS");
}

}  // namespace
}  // namespace orv
