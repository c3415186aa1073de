/*
 * Starts the whole reader through reader_main with a made-up argument list and environment, then
 * checks the state it leaves in the Reader: paths, options and the first folder. The fixture lays
 * out a home directory, a package directory and a profile inside a scratch directory, and a test
 * changes those files or the environment map before it calls run. Dialogs are answered by
 * handlers, which must be registered before the run that opens them. The last two tests skip the
 * start-up and call check_for_mail directly, judging it by its result and by the text the
 * recording port caught.
 */
#include "reader/commands/startup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <vector>

#include "common/profile.h"
#include "platform/fs/dos_path.h"
#include "platform/win/test_driver.h"
#include "platform/win/win.h"
#include "reader/commands/check_mail.h"
#include "reader/config/options.h"
#include "reader/core/reader.h"
#include "tests/reader/recording_port.h"
#include "tests/support/test_support.h"

namespace orv {
namespace {

namespace pw = platform::win;

// A process variable that code below the reader reads for itself (the profile's place, the
// login's home directory), set for one test and put back as it was.
class ProcessVariable {
 public:
  // The pointer to the name is kept, not a copy, so the name must outlive the object; the string
  // literals used here do.
  ProcessVariable(const char* name, const std::string& value) : name_(name) {
    // The old value is copied before setenv runs, since the pointer from getenv may no longer hold
    // it afterwards.
    if (const char* was = std::getenv(name)) before_ = was;
    ::setenv(name, value.c_str(), 1);
  }
  // An empty optional means the variable did not exist, which is different from an empty value, so
  // it is removed again and not set to "".
  ~ProcessVariable() {
    if (before_) {
      ::setenv(name_, before_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  // A copy would restore the variable a second time, possibly after another object had changed it.
  ProcessVariable(const ProcessVariable&) = delete;
  ProcessVariable& operator=(const ProcessVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> before_;
};

class Startup : public ::testing::Test {
 protected:
  // The window system is reset before a test registers its dialog handlers. The profile section
  // for joe names the package directory and the home directory made here; its two empty fields are
  // filled in by tests that need them.
  void SetUp() override {
    pw::reset_window_system();
    pw::use_headless();
    home = dir.path() + "/home";
    std::filesystem::create_directories(home + "/folders");
    std::filesystem::create_directories(dir.path() + "/orv/tmp");
    orv_test::write_file(home + "/orv.rc", "userlevel = 1\n");
    write_profile("joe", "", "", dir.path() + "/orv", home);
  }
  // Members are destroyed in reverse order, so dir goes before reader; without this the reader
  // would still hold its mail file at that point.
  void TearDown() override { reader.folder.mail_file.reset(); }
  // The reader is started with `environment` and nothing else of the test's own.
  int run(std::vector<std::string> words) {
    // The words are taken by value, which gives writable strings that live until reader_main
    // returns. The closing null pointer is not part of the count passed on.
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    // The strings are all built before a pointer to one is taken, because growing the vector could
    // move them and leave the pointers dangling.
    std::vector<std::string> settings;
    for (const auto& [name, value] : environment) settings.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& setting : settings) envp.push_back(setting.data());
    envp.push_back(nullptr);
    return reader_main(reader, int(words.size()), argv.data(), envp.data());
  }

  Reader reader;
  // This must be declared ahead of the members below, whose initializers call dir.path(). The
  // process variables are then also put back before the directory object goes.
  orv_test::ScratchDir dir;
  ProcessVariable profile{"ORV_PROFILE", dir.path() + "/WINORV.INI"};
  ProcessVariable login_home{"HOME", dir.path() + "/login-home"};
  // The login of the machine is none of the test's business: a user with no profile section.
  std::map<std::string, std::string> environment{
      {"MAIL", dir.path() + "/inbox"},
      {"TMPDIR", dir.path()},
      {"USER", "ann"},
      {"HOME", dir.path() + "/login-home"},
  };
  // Stays empty until SetUp fills it, so no member initializer may use it.
  std::string home;
  // Refers to reader.screen, so it has to come after reader and is destroyed before it.
  RecordingPort port{reader.screen, PortOutput::screen_and_standard_output};
};

TEST_F(Startup, KnownUserReadsTheProfileOptionsAndTheIncomingMailbox) {
  // Two "From " lines make two messages, although the second has no body.
  orv_test::write_file(
      dir.path() + "/inbox",
      "From a Mon Jan  4 10:00:00 1993\n\none\nFrom b Mon Jan  4 11:00:00 1993\n\n");
  EXPECT_EQ(run({"winorv", "-u", "joe"}), 1);
  EXPECT_EQ(reader.paths.user_name, "joe");
  EXPECT_EQ(reader.paths.home_dir, home);
  EXPECT_EQ(reader.paths.incoming_mailbox, dir.path() + "/inbox");
  EXPECT_EQ(reader.options.userlevel, 1);
  EXPECT_EQ(reader.folder.folder_type, INCOMING_MAILBOX);
  EXPECT_EQ(reader.folder.message_count, 2);
  EXPECT_EQ(reader.version_string, "IBM-PC Windows v1 PL0");
  EXPECT_TRUE(reader.has_standout);
  EXPECT_EQ(reader.index_pointer_start, "\033[7m");
  EXPECT_FALSE(pw::driver::stalled());  // no dialog was shown
}

TEST_F(Startup, ArrowSwitchKeepsTheArrowPointer) {
  EXPECT_EQ(run({"winorv", "-a", "-u", "joe"}), 1);
  EXPECT_EQ(reader.index_pointer_start, "->");
  EXPECT_FALSE(reader.has_standout);
  EXPECT_NE(reader.options.arrow, 0);
}

TEST_F(Startup, LinesFromTheEnvironmentHoldForTheFirstFolderOnly) {
  // Of the 40 lines asked for, one is not used for headers, which gives 39 per page, while the
  // screen itself still has 25 lines.
  environment["LINES"] = "40";
  EXPECT_EQ(run({"winorv", "-u", "joe"}), 1);
  EXPECT_EQ(reader.headers_per_page, 39);
  EXPECT_EQ(reader.screen.lines, 25);
}

TEST_F(Startup, PoptimeFromTheEnvironmentOverridesTheOptionsFile) {
  // The file says 5 and the environment 30, so the result shows which of them is applied last.
  orv_test::write_file(home + "/orv.rc", "poptime = 5\n");
  environment["POPTIME"] = "30";
  EXPECT_EQ(run({"winorv", "-u", "joe"}), 1);
  EXPECT_EQ(reader.options.poptime, 30);
  EXPECT_EQ(reader.pop_interval, 30);
  EXPECT_GT(reader.last_pop_check, 0);
}

TEST_F(Startup, RequestedFolderGoesThroughTheFolderShorthands) {
  // The "=" of "=work" stands for the folders directory under the home directory, so the file has
  // to be written there.
  orv_test::write_file(home + "/folders/work", "From a Mon Jan  4 10:00:00 1993\n\n");
  EXPECT_EQ(run({"winorv", "-u", "joe", "-f", "=work"}), 1);
  EXPECT_EQ(reader.folder.folder_type, ORDINARY_FOLDER);
  EXPECT_EQ(reader.folder.message_count, 1);
}

// As in mutt: the folder is named with the reason, and the incoming mailbox read instead.
TEST_F(Startup, UnreadableFirstFolderIsReportedAndStartUpGoesOn) {
  // The incoming mailbox needs a message of its own, so that a count of 1 at the end proves it was
  // read in place of the folder asked for.
  orv_test::write_file(dir.path() + "/inbox", "From a Mon Jan  4 10:00:00 1993\n\none\n");
  bool box_shown = false;
  std::string said;
  // The text of the box sits in its child windows, so their captions are joined before the click
  // on OK closes it.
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
  EXPECT_EQ(reader.folder.folder_type, INCOMING_MAILBOX);
  EXPECT_EQ(reader.folder.message_count, 1);
}

// The mail server typed into the login box is the one fetched from and sent through when the
// options file names none; one the options file names stays.
TEST_F(Startup, TheProfilesMailServerServesWhenTheOptionsNameNone) {
  write_profile("joe", "", "pop.example:1110", dir.path() + "/orv", home);
  EXPECT_EQ(run({"winorv", "-u", "joe"}), 1);
  EXPECT_EQ(reader.options.popserver, "pop.example:1110");
  // The same reader is started twice. Without fresh options the server taken from the profile in
  // the first run would still be there in the second.
  reader.options = Options{};
  orv_test::write_file(home + "/orv.rc", "popserver = mine.example\n");
  EXPECT_EQ(run({"winorv", "-u", "joe"}), 1);
  EXPECT_EQ(reader.options.popserver, "mine.example");
}

TEST_F(Startup, LoginBoxWhenNoUserIsKnown) {
  pw::register_templates(
      orv_test::read_file(orv_test::source_dir() + "/resources/winorv/loginbox.dlg"), "login");
  // Control 140 takes the user name and control 100 finishes the box. MAIL is still set here, so
  // only the name and the home directory depend on what was entered.
  pw::driver::on_dialog("LOGINBOX", [&](pw::HWND d) {
    pw::set_edit_text(d, 140, "joe");
    pw::click_control(d, 100);
  });
  EXPECT_EQ(run({"winorv"}), 1);
  EXPECT_EQ(reader.paths.user_name, "joe");
  EXPECT_EQ(reader.paths.home_dir, home);  // from the profile, read when the box finished
}

TEST_F(Startup, CancelledLoginFallsBackToUser) {
  pw::register_templates(
      orv_test::read_file(orv_test::source_dir() + "/resources/winorv/loginbox.dlg"), "login");
  // Control 2 cancels the box; the name then comes from USER, which the fixture sets to "ann".
  pw::driver::on_dialog("LOGINBOX", [](pw::HWND d) { pw::click_control(d, 2); });
  EXPECT_EQ(run({"winorv"}), 1);
  EXPECT_EQ(reader.paths.user_name, "ann");
}

TEST_F(Startup, AUserWithAProfileSectionIsNotAskedAgain) {
  // The template is registered even though no box is expected, so that an unwanted one could open
  // and be caught by the handler.
  pw::register_templates(
      orv_test::read_file(orv_test::source_dir() + "/resources/winorv/loginbox.dlg"), "login");
  bool asked = false;
  pw::driver::on_dialog("LOGINBOX", [&](pw::HWND d) {
    asked = true;
    pw::click_control(d, 2);
  });
  // The lookup finds the section for "joe", yet user_name keeps the capitals of the variable.
  environment["USER"] = "JOE";  // section names are case-blind
  EXPECT_EQ(run({"winorv"}), 1);
  EXPECT_FALSE(asked);
  EXPECT_EQ(reader.paths.user_name, "JOE");
  EXPECT_EQ(reader.paths.home_dir, home);
}

TEST_F(Startup, AnEmptyHomeDirectoryInTheLoginBoxGivesTheSharedDefault) {
  pw::register_templates(
      orv_test::read_file(orv_test::source_dir() + "/resources/winorv/loginbox.dlg"), "login");
  pw::driver::on_dialog("LOGINBOX", [&](pw::HWND d) {
    pw::set_edit_text(d, 140, "newbie");
    pw::click_control(d, 100);
  });
  // With MAIL gone the mailbox path has to be derived from the home directory and the user name,
  // here login-home/newbie.
  environment.erase("MAIL");
  std::filesystem::create_directories(dir.path() + "/login-home");
  orv_test::write_file(dir.path() + "/login-home/orv.rc", "userlevel = 1\n");
  EXPECT_EQ(run({"winorv"}), 1);
  EXPECT_EQ(reader.paths.user_name, "newbie");
  EXPECT_EQ(reader.paths.home_dir, dir.path() + "/login-home");
  EXPECT_EQ(reader.paths.home_dir, default_home_dir());  // the spooler's default too
  EXPECT_EQ(platform::native_path(reader.paths.incoming_mailbox),
            dir.path() + "/login-home/newbie");
}

// A profile without a home directory: $HOME is taken quietly, with no line left for a later
// screen (the save screen, the exit) to show.
TEST_F(Startup, TheDefaultHomeIsTakenQuietly) {
  // The last argument is the home directory; left empty, it makes the start-up fall back on HOME.
  write_profile("ned", "", "", dir.path() + "/orv", "");
  std::filesystem::create_directories(dir.path() + "/login-home");
  orv_test::write_file(dir.path() + "/login-home/orv.rc", "userlevel = 1\n");
  // Empties the recording, so that the search after the run covers that run's output alone.
  port.take();
  EXPECT_EQ(run({"winorv", "-u", "ned"}), 1);
  EXPECT_EQ(reader.paths.home_dir, dir.path() + "/login-home");
  EXPECT_EQ(port.take().find("Setting HOME"), std::string::npos);
}

// The domain comes from the package's domain file, and the first folder is sorted by the
// options' order (sent date, newest first) as it is read.
TEST_F(Startup, TheDomainFileAndTheSortOfTheFirstFolder) {
  // The file holds the name without a leading dot, and the start-up adds it: "example.org" becomes
  // ".example.org".
  orv_test::write_file(dir.path() + "/orv/domain", "example.org\n");
  // The older message comes first in the file, so finding "newer" as message 1 shows that sorting
  // took place.
  orv_test::write_file(dir.path() + "/inbox",
                       "From a Mon Jan  4 10:00:00 1993\nDate: Mon, 4 Jan 1993 10:00:00 +0000\n"
                       "Subject: older\n\none\n"
                       "From b Mon Jan  4 11:00:00 1993\nDate: Mon, 4 Jan 1993 11:00:00 +0000\n"
                       "Subject: newer\n\n");
  EXPECT_EQ(run({"winorv", "-u", "joe"}), 1);
  EXPECT_EQ(reader.paths.domain, ".example.org");
  ASSERT_EQ(reader.folder.message_count, 2);
  EXPECT_EQ(reader.folder.message(1)->subject(), "newer");
  EXPECT_EQ(reader.folder.message(2)->subject(), "older");
}

TEST_F(Startup, ZeroSwitchWithoutMailEnds) {
  orv_test::write_file(dir.path() + "/inbox", "");
  // The statement runs in a child process, because the reader ends by exiting; this process
  // carries on with its own reader unchanged.
  EXPECT_EXIT(run({"winorv", "-z", "-u", "joe"}), ::testing::ExitedWithCode(0), "");
}

TEST(CheckForMail, States) {
  Reader reader;
  orv_test::ScratchDir dir;
  RecordingPort port{reader.screen, PortOutput::screen_and_standard_output};
  EXPECT_EQ(check_for_mail(reader, dir.file("missing")), MailCheck::none);
  EXPECT_EQ(port.take(), "You have no mail.\n\r");
  // A file that exists but holds just a line end counts as no mail, the same as a missing one.
  orv_test::write_file(dir.file("one"), "\n");
  EXPECT_EQ(check_for_mail(reader, dir.file("one")), MailCheck::none);
  orv_test::write_file(dir.file("fwd"), "Forward to ann@elsewhere\r\n");
  EXPECT_EQ(check_for_mail(reader, dir.file("fwd")), MailCheck::forwarded);
  // The port was not emptied after the check before, so this holds the lines of both calls. The
  // line end after the forwarding address is not repeated in the message.
  EXPECT_EQ(port.take(), "You have no mail.\n\rYour mail is being forwarded to ann@elsewhere.\n\r");
  orv_test::write_file(dir.file("mail"), "From a Mon Jan  4 10:00:00 1993\n\n");
  EXPECT_EQ(check_for_mail(reader, dir.file("mail")), MailCheck::present);
  // When there is mail nothing is printed; the result alone tells the caller.
  EXPECT_EQ(port.take(), "");
  if (::geteuid() != 0) {  // root reads everything
    orv_test::write_file(dir.file("locked"), "From x\n");
    std::filesystem::permissions(dir.file("locked"), std::filesystem::perms::none);
    EXPECT_EQ(check_for_mail(reader, dir.file("locked")), MailCheck::no_permission);
    EXPECT_NE(port.take().find("You have no permission to read"), std::string::npos);
  }
}

// With a POP interval the server is asked instead: here none is set up, so the fetch ends at
// the POP set-up screen, and the file itself is not looked into (no forwarding line).
TEST(CheckForMail, APopIntervalFetchesInsteadOfLookingIntoTheFile) {
  Reader reader;
  pw::reset_window_system();
  pw::use_headless();
  orv_test::ScratchDir dir;
  RecordingPort port{reader.screen, PortOutput::screen_and_standard_output};
  reader.options.poptime = 5;
  reader.options.tmpdir.expanded = dir.path() + "/";
  orv_test::write_file(dir.file("fwd"), "Forward to ann@elsewhere\r\n");
  // The result is still "present" although the set-up was aborted, so it doesn't prove that mail
  // was fetched.
  EXPECT_EQ(check_for_mail(reader, dir.file("fwd")), MailCheck::present);
  EXPECT_EQ(reader.screen.error_text, "POP Setup Aborted!");
  // Taking the output empties the recording, so it is kept in a variable for the two checks.
  std::string shown = port.take();
  EXPECT_NE(shown.find("POP Server Setup"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("forwarded"), std::string::npos) << shown;
}

}  // namespace
}  // namespace orv
