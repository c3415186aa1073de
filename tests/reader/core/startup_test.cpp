/*
 * Runs the whole start-up, reader_main, inside a throwaway directory tree and a headless window
 * system, then reads what it left in the global state: reader_paths, options, folder_state and the
 * screen variables. The fixture writes the options file, the environment and a profile section for
 * "joe" before each test, and a test changes one of these and calls run with a command line.
 * Dialog handlers have to be registered before run, because the boxes open and close while it is
 * working. The CheckForMail tests at the end skip start-up and call check_for_mail directly,
 * reading its messages from a RecordingPort.
 */
#include "reader/core/startup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "common/profile.h"
#include "platform/fs/dos_path.h"
#include "platform/win/test_driver.h"
#include "platform/win/win.h"
#include "reader/config/options.h"
#include "reader/core/check_mail.h"
#include "reader/core/folder_state.h"
#include "reader/core/front_end.h"
#include "reader/core/reader_state.h"
#include "tests/reader/recording_port.h"
#include "tests/support/test_support.h"

namespace orv {
namespace {

namespace pw = platform::win;

// Records what start-up and the mail check ask of the layers above the core.
class AskedFrontEnd : public FrontEnd {
 public:
  // The front end that was set before is kept and put back by the destructor, so a test that
  // declares one of these on its stack leaves the global as it found it, even when an ASSERT ends
  // the test early.
  AskedFrontEnd() : previous_(set_front_end(this)) {}
  ~AskedFrontEnd() override { set_front_end(previous_); }
  void fetch_pop_mail() override { ++fetches; }
  std::string read_domain() override { return domain; }

  int fetches = 0;
  std::string domain;

 private:
  FrontEnd* previous_;
};

class Startup : public ::testing::Test {
 protected:
  // Start-up reads its surroundings from the environment and writes its results to globals, so
  // both are brought to a known state here. A new variable or global that start-up depends on
  // needs a line here too, or one test's outcome can leak into the next.
  void SetUp() override {
    pw::reset_window_system();
    pw::use_headless();
    home = dir.path() + "/home";
    std::filesystem::create_directories(home + "/folders");
    std::filesystem::create_directories(dir.path() + "/orv/tmp");
    orv_test::write_file(home + "/orv.rc", "userlevel = 1\n");
    ::setenv("ORV_PROFILE", (dir.path() + "/WINORV.INI").c_str(), 1);
    ::setenv("ORV", (dir.path() + "/orv").c_str(), 1);
    ::setenv("MAIL", (dir.path() + "/inbox").c_str(), 1);
    // These are removed because the shell that runs the tests may have them set, and LINES and
    // POPTIME change the results that are checked below.
    for (const char* v : {"LINES", "COLUMNS", "POPTIME"}) ::unsetenv(v);
    ::setenv("TMPDIR", dir.path().c_str(), 1);
    // The login of the machine is none of the test's business: a user with no profile section.
    ::setenv("USER", "ann", 1);
    ::setenv("HOME", (dir.path() + "/login-home").c_str(), 1);
    // The third argument is the mail server and the last one the home directory; tests that need
    // other values write the section again before they call run.
    write_profile("joe", "", "", dir.path() + "/orv", home);
    startup_flags = StartupFlags{};
    reader_paths = ReaderPaths{};
    options = Options{};
    // The folder's file is let go first, on its own, and the assignment then puts the remaining
    // fields back to their defaults.
    folder_state.mail_file.reset();
    folder_state = FolderState{};
  }
  // Runs before the fixture's members are destroyed, so the folder's file is let go while dir
  // still exists.
  void TearDown() override {
    for (const char* v : {"ORV_PROFILE", "ORV", "MAIL", "LINES"}) ::unsetenv(v);
    folder_state.mail_file.reset();
    folder_state = FolderState{};
  }
  // Takes the words by value because argv needs writable pointers that stay valid for the whole
  // call. The closing null is not counted, as for a C main: {"winorv", "-u", "joe"} gives a count
  // of 3 and four pointers.
  int run(std::vector<std::string> words) {
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    return reader_main(int(words.size()), argv.data(), nullptr);
  }

  // Declared first, so it is built before the other members and destroyed after them.
  orv_test::ScratchDir dir;
  std::string home;
  RecordingPort port;
};

// The inbox holds two "From " separator lines, hence the count of 2; the second one follows the
// text "one" with no blank line between, and still starts a message.
TEST_F(Startup, KnownUserReadsTheProfileOptionsAndTheIncomingMailbox) {
  orv_test::write_file(
      dir.path() + "/inbox",
      "From a Mon Jan  4 10:00:00 1993\n\none\nFrom b Mon Jan  4 11:00:00 1993\n\n");
  EXPECT_EQ(run({"winorv", "-u", "joe"}), 1);
  EXPECT_EQ(reader_paths.user_name, "joe");
  EXPECT_EQ(reader_paths.home_dir, home);
  EXPECT_EQ(reader_paths.incoming_mailbox, dir.path() + "/inbox");
  EXPECT_EQ(options.userlevel, 1);
  EXPECT_EQ(folder_state.folder_type, INCOMING_MAILBOX);
  EXPECT_EQ(folder_state.message_count, 2);
  EXPECT_EQ(version_string, "IBM-PC Windows v1 PL0");
  EXPECT_TRUE(has_standout);
  // This is the terminal sequence for reverse video: without the arrow switch the current index
  // line is marked by highlighting.
  EXPECT_EQ(index_pointer_start, "\033[7m");
  EXPECT_FALSE(pw::driver::stalled());  // no dialog was shown
}

TEST_F(Startup, ArrowSwitchKeepsTheArrowPointer) {
  EXPECT_EQ(run({"winorv", "-a", "-u", "joe"}), 1);
  EXPECT_EQ(index_pointer_start, "->");
  EXPECT_FALSE(has_standout);
  EXPECT_NE(options.arrow, 0);
}

// The 40 has to be in the environment before run. It shows up as 39 headers, one line less than
// the screen, while LINES itself is back at 25 by the time start-up returns.
TEST_F(Startup, LinesFromTheEnvironmentHoldForTheFirstFolderOnly) {
  ::setenv("LINES", "40", 1);
  EXPECT_EQ(run({"winorv", "-u", "joe"}), 1);
  EXPECT_EQ(headers_per_page, 39);
  EXPECT_EQ(LINES, 25);
}

TEST_F(Startup, PoptimeFromTheEnvironmentOverridesTheOptionsFile) {
  orv_test::write_file(home + "/orv.rc", "poptime = 5\n");
  ::setenv("POPTIME", "30", 1);
  // POPTIME is not in TearDown's list, so the test removes it itself straight after the run.
  EXPECT_EQ(run({"winorv", "-u", "joe"}), 1);
  ::unsetenv("POPTIME");
  EXPECT_EQ(options.poptime, 30);
  EXPECT_EQ(pop_interval, 30);
  EXPECT_GT(last_pop_check, 0);
}

// The "=" stands for the folder directory, so "=work" opens folders/work under joe's home. No
// inbox is written here, so the one message counted can only come from that folder.
TEST_F(Startup, RequestedFolderGoesThroughTheFolderShorthands) {
  orv_test::write_file(home + "/folders/work", "From a Mon Jan  4 10:00:00 1993\n\n");
  EXPECT_EQ(run({"winorv", "-u", "joe", "-f", "=work"}), 1);
  EXPECT_EQ(folder_state.folder_type, ORDINARY_FOLDER);
  EXPECT_EQ(folder_state.message_count, 1);
}

// As in mutt: the folder is named with the reason, and the incoming mailbox read instead.
TEST_F(Startup, UnreadableFirstFolderIsReportedAndStartUpGoesOn) {
  orv_test::write_file(dir.path() + "/inbox", "From a Mon Jan  4 10:00:00 1993\n\none\n");
  bool box_shown = false;
  std::string said;
  // The text is gathered from all the child windows, so the check does not depend on which control
  // holds it. The click on OK is what ends the box and lets start-up go on.
  pw::driver::on_dialog("MESSAGEBOX", [&](pw::HWND d) {
    box_shown = pw::find_window(d)->caption == "Trace";
    for (pw::HWND child : pw::find_window(d)->children) said += pw::find_window(child)->caption;
    pw::click_control(d, pw::IDOK);
  });
  EXPECT_EQ(run({"winorv", "-u", "joe", "-f", dir.path() + "/nothing-here"}), 1);
  EXPECT_TRUE(box_shown);
  EXPECT_NE(said.find("Could not open mailbox " + dir.path() + "/nothing-here: No such file"),
            std::string::npos)
      << said;
  // The missing folder does not end start-up: the one message counted is the one in the inbox.
  EXPECT_EQ(folder_state.folder_type, INCOMING_MAILBOX);
  EXPECT_EQ(folder_state.message_count, 1);
}

// The mail server typed into the login box is the one fetched from and sent through when the
// options file names none; one the options file names stays.
TEST_F(Startup, TheProfilesMailServerServesWhenTheOptionsNameNone) {
  write_profile("joe", "", "pop.example:1110", dir.path() + "/orv", home);
  EXPECT_EQ(run({"winorv", "-u", "joe"}), 1);
  EXPECT_EQ(options.popserver, "pop.example:1110");
  // Options are global and outlive the first run, so they are cleared by hand; otherwise
  // pop.example would still be there when the second run begins.
  options = Options{};
  orv_test::write_file(home + "/orv.rc", "popserver = mine.example\n");
  EXPECT_EQ(run({"winorv", "-u", "joe"}), 1);
  EXPECT_EQ(options.popserver, "mine.example");
}

// SetUp names "ann" as the login, who has no profile section, and the command line has no -u, so
// start-up has to ask. Control 140 takes the user name and control 100 accepts the box.
TEST_F(Startup, LoginBoxWhenNoUserIsKnown) {
  pw::register_templates(
      orv_test::read_file(orv_test::source_dir() + "/resources/winorv/loginbox.dlg"), "login");
  pw::driver::on_dialog("LOGINBOX", [&](pw::HWND d) {
    pw::set_edit_text(d, 140, "joe");
    pw::click_control(d, 100);
  });
  EXPECT_EQ(run({"winorv"}), 1);
  EXPECT_EQ(reader_paths.user_name, "joe");
  EXPECT_EQ(reader_paths.home_dir, home);  // from the profile, read when the box finished
}

// Control 2 cancels the box, and start-up then goes on with the name in USER, which SetUp set to
// "ann".
TEST_F(Startup, CancelledLoginFallsBackToUser) {
  pw::register_templates(
      orv_test::read_file(orv_test::source_dir() + "/resources/winorv/loginbox.dlg"), "login");
  pw::driver::on_dialog("LOGINBOX", [](pw::HWND d) { pw::click_control(d, 2); });
  EXPECT_EQ(run({"winorv"}), 1);
  EXPECT_EQ(reader_paths.user_name, "ann");
}

TEST_F(Startup, AUserWithAProfileSectionIsNotAskedAgain) {
  pw::register_templates(
      orv_test::read_file(orv_test::source_dir() + "/resources/winorv/loginbox.dlg"), "login");
  bool asked = false;
  // The handler cancels the box even though none is expected, so a wrong start-up fails on the
  // flag instead of waiting in an open dialog.
  pw::driver::on_dialog("LOGINBOX", [&](pw::HWND d) {
    asked = true;
    pw::click_control(d, 2);
  });
  ::setenv("USER", "JOE", 1);  // section names are case-blind
  EXPECT_EQ(run({"winorv"}), 1);
  EXPECT_FALSE(asked);
  // The name keeps the spelling of USER; only the search for the profile section ignores case.
  EXPECT_EQ(reader_paths.user_name, "JOE");
  EXPECT_EQ(reader_paths.home_dir, home);
}

TEST_F(Startup, AnEmptyHomeDirectoryInTheLoginBoxGivesTheSharedDefault) {
  pw::register_templates(
      orv_test::read_file(orv_test::source_dir() + "/resources/winorv/loginbox.dlg"), "login");
  pw::driver::on_dialog("LOGINBOX", [&](pw::HWND d) {
    pw::set_edit_text(d, 140, "newbie");
    pw::click_control(d, 100);
  });
  ::unsetenv("MAIL");
  // With MAIL unset, the incoming mailbox becomes a file named after the user in the home
  // directory, which here is the one HOME names.
  std::filesystem::create_directories(dir.path() + "/login-home");
  orv_test::write_file(dir.path() + "/login-home/orv.rc", "userlevel = 1\n");
  EXPECT_EQ(run({"winorv"}), 1);
  EXPECT_EQ(reader_paths.user_name, "newbie");
  EXPECT_EQ(reader_paths.home_dir, dir.path() + "/login-home");
  EXPECT_EQ(reader_paths.home_dir, default_home_dir());  // the spooler's default too
  EXPECT_EQ(platform::native_path(reader_paths.incoming_mailbox),
            dir.path() + "/login-home/newbie");
}

// A profile without a home directory: $HOME is taken quietly, with no line left for a later
// screen (the save screen, the exit) to show.
TEST_F(Startup, TheDefaultHomeIsTakenQuietly) {
  write_profile("ned", "", "", dir.path() + "/orv", "");
  std::filesystem::create_directories(dir.path() + "/login-home");
  orv_test::write_file(dir.path() + "/login-home/orv.rc", "userlevel = 1\n");
  // take returns the recorded output and empties the record, so the second take holds only what
  // the run itself printed.
  port.take();
  EXPECT_EQ(run({"winorv", "-u", "ned"}), 1);
  EXPECT_EQ(reader_paths.home_dir, dir.path() + "/login-home");
  EXPECT_EQ(port.take().find("Setting HOME"), std::string::npos);
}

TEST_F(Startup, TheDomainFileAndTheSortOfTheFirstFolderComeFromTheFrontEnd) {
  orv_test::write_file(
      dir.path() + "/inbox",
      "From a Mon Jan  4 10:00:00 1993\n\none\nFrom b Mon Jan  4 11:00:00 1993\n\n");
  AskedFrontEnd front;
  front.domain = "example.org";
  EXPECT_EQ(run({"winorv", "-u", "joe"}), 1);
  // The front end answers "example.org", and start-up stores it with a dot in front.
  EXPECT_EQ(reader_paths.domain, ".example.org");
  EXPECT_EQ(front.fetches, 0);
}

// This path ends the process instead of returning, so EXPECT_EXIT runs it in a child process and
// the test program lives on.
TEST_F(Startup, ZeroSwitchWithoutMailEnds) {
  orv_test::write_file(dir.path() + "/inbox", "");
  EXPECT_EXIT(run({"winorv", "-z", "-u", "joe"}), ::testing::ExitedWithCode(0), "");
}

TEST(CheckForMail, States) {
  orv_test::ScratchDir dir;
  RecordingPort port;
  options = Options{};
  EXPECT_EQ(check_for_mail(dir.file("missing")), MailCheck::none);
  EXPECT_EQ(port.take(), "You have no mail.\n\r");
  orv_test::write_file(dir.file("one"), "\n");
  EXPECT_EQ(check_for_mail(dir.file("one")), MailCheck::none);
  orv_test::write_file(dir.file("fwd"), "Forward to ann@elsewhere\r\n");
  EXPECT_EQ(check_for_mail(dir.file("fwd")), MailCheck::forwarded);
  // Nothing was taken after the check of "one", so its message comes first here, followed by the
  // forwarding line. The address is shown without the carriage return that ends it in the file.
  EXPECT_EQ(port.take(), "You have no mail.\n\rYour mail is being forwarded to ann@elsewhere.\n\r");
  orv_test::write_file(dir.file("mail"), "From a Mon Jan  4 10:00:00 1993\n\n");
  EXPECT_EQ(check_for_mail(dir.file("mail")), MailCheck::present);
  EXPECT_EQ(port.take(), "");
  if (::geteuid() != 0) {  // root reads everything
    orv_test::write_file(dir.file("locked"), "From x\n");
    std::filesystem::permissions(dir.file("locked"), std::filesystem::perms::none);
    EXPECT_EQ(check_for_mail(dir.file("locked")), MailCheck::no_permission);
    EXPECT_NE(port.take().find("You have no permission to read"), std::string::npos);
  }
}

TEST(CheckForMail, APopIntervalHandsTheCheckToTheFrontEndsFetch) {
  orv_test::ScratchDir dir;
  RecordingPort port;
  options = Options{};
  options.poptime = 5;
  AskedFrontEnd front;
  orv_test::write_file(dir.file("fwd"), "Forward to ann@elsewhere\r\n");
  EXPECT_EQ(check_for_mail(dir.file("fwd")),
            MailCheck::present);  // the file itself is not looked into
  EXPECT_EQ(front.fetches, 1);
  EXPECT_EQ(port.take(), "");
  // There is no fixture here to reset the global options, so the interval is cleared before
  // another test can see it.
  options = Options{};
}

}  // namespace
}  // namespace orv
