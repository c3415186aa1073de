/*
 * Checks how the options are turned into the text of orv.rc, how that text reads back and how the
 * file is replaced on disk. options_file_text builds the text from the reader's options and a
 * notes file with comments, read_options_text takes it in again, and save_options writes it out
 * with a backup of the old file. The fixture points the home, temporary and ORV directories into a
 * scratch directory, so the tests use files of their own. Most tests change some options, produce
 * the text and look for exact pieces of it.
 */
#include "reader/ops/save_options.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/fs/dos_path.h"
#include "reader/config/options.h"
#include "reader/core/read_options.h"
#include "reader/core/reader.h"
#include "reader/core/reader_state.h"
#include "reader/ops/pop_setup.h"
#include "tests/reader/recording_port.h"
#include "tests/support/test_support.h"

namespace orv {
namespace {

// The file's text whatever line end the platform's text mode writes.
std::string without_crs(std::string text) {
  // Removes every carriage return, not only those before a line end.
  std::erase(text, '\r');
  return text;
}

class SaveOptions : public ::testing::Test {
 protected:
  // The environment and the paths are set before the defaults are applied; the exact-bytes test
  // calls set_option_defaults again after changing them. The directory "joe" is where the backup
  // of the old options file is expected.
  void SetUp() override {
    reader.environment.variables = {{"TMPDIR", dir.path()}, {"ORV", dir.path()}};
    reader.paths.user_name = "joe";
    reader.paths.home_dir = dir.path() + "/home";
    std::filesystem::create_directories(dir.path() + "/home");
    std::filesystem::create_directories(dir.path() + "/joe");
    set_option_defaults(reader);
    reader.screen.clear_error();
  }

  // What the options read back as after being saved without notes.
  void save_and_read_back() {
    // The options are emptied before the text is read, so a changed value can come back only
    // through the text. The notes file named here does not exist, which leaves the comments out.
    std::string text = options_file_text(reader, dir.file("no-such-notes"));
    reader.options = Options{};
    set_option_defaults(reader);
    read_options_text(reader, text);
  }

  std::string rc() const { return dir.path() + "/home/orv.rc"; }

  // Members are constructed in the order of declaration, so reader has to stay above port, which
  // takes a reference to its screen.
  Reader reader;
  orv_test::ScratchDir dir;
  RecordingPort port{reader.screen, PortOutput::screen_and_standard_output};
};

TEST_F(SaveOptions, EveryKindOfValueReadsBackTheSame) {
  // Each row pairs a change with a check that runs after the round trip. Both capture the fixture,
  // not the options, so they still work after reader.options has been replaced.
  struct Row {
    const char* what;
    std::function<void()> set;
    std::function<bool()> same;
  };
  const Row rows[] = {
      {"path",
       [this] {
         reader.options.editor = {"vi -n", "vi -n"};
       },
       [this] { return reader.options.editor.raw == "vi -n"; }},
      {"path with $E",
       [this] {
         // The expansion "x" differs from the raw text on purpose: if the expanded form were
         // saved, "$E/calendar" could not come back.
         reader.options.calendar = {"$E/calendar", "x"};
       },
       [this] { return reader.options.calendar.raw == "$E/calendar"; }},
      {"text", [this] { reader.options.fullname = "Joe Q. Public"; },
       [this] { return reader.options.fullname == "Joe Q. Public"; }},
      {"attribution", [this] { reader.options.attribution = "%s wrote:"; },
       [this] { return reader.options.attribution == "%s wrote:"; }},
      {"prefix with blanks", [this] { reader.options.prefix = "> "; },
       [this] { return reader.options.prefix == "> "; }},
      {"character", [this] { reader.options.escape = '!'; },
       [this] { return reader.options.escape == '!'; }},
      {"flag on", [this] { reader.options.copy = 1; }, [this] { return reader.options.copy == 1; }},
      {"flag off", [this] { reader.options.weed = 0; },
       [this] { return reader.options.weed == 0; }},
      {"forms on", [this] { reader.options.forms = 2; },
       [this] { return reader.options.forms == 2; }},
      {"number", [this] { reader.options.bounceback = 7; },
       [this] { return reader.options.bounceback == 7; }},
      {"long number", [this] { reader.options.timeout = 1200; },
       [this] { return reader.options.timeout == 1200; }},
      {"poptime", [this] { reader.options.poptime = 15; },
       [this] { return reader.options.poptime == 15; }},
      {"user level", [this] { reader.options.userlevel = 2; },
       [this] { return reader.options.userlevel == 2; }},
      {"sort order", [this] { reader.options.sortby = -5; },
       [this] { return reader.options.sortby == -5; }},
      {"sort order forward", [this] { reader.options.sortby = 3; },
       [this] { return reader.options.sortby == 3; }},
      {"pop server", [this] { reader.options.popserver = "pop.example.com"; },
       [this] { return reader.options.popserver == "pop.example.com"; }},
      {"escaped printsep",
       [this] { reader.options.printsep = std::string("\f\n-- \\ --\t\x01\n"); },
       [this] { return reader.options.printsep == std::string("\f\n-- \\ --\t\x01\n"); }},
      {"messagesep", [this] { reader.options.messagesep = std::string("\r\n"); },
       [this] { return reader.options.messagesep == std::string("\r\n"); }},
      {"user weeds",
       [this] {
         // The second name contains a blank, so it survives only if the list is written with
         // quotes.
         reader.options.weedout.push_back("X-Foo:");
         reader.options.weedout.push_back("X-Spam Score:");
       },
       [this] {
         // Reading adds the user's headers behind those already in the list, so only the last two
         // entries are compared.
         const auto& w = reader.options.weedout;
         return w.size() >= 2 && w[w.size() - 2] == "X-Foo:" && w.back() == "X-Spam Score:";
       }},
      {"alternatives",
       [this] {
         reader.options.alternatives = {"joe@a.example", "j.public@b.example"};
       },
       [this] {
         return reader.options.alternatives ==
                std::vector<std::string>{"joe@a.example", "j.public@b.example"};
       }},
      {"tmpdir written expanded",
       [this] {
         // The exception among the paths: here the expansion is saved, so "$E/tmp/" is not
         // expected to return.
         reader.options.tmpdir = {"$E/tmp/", "/var/orv/tmp/"};
       },
       [this] {
         // The path may come back in DOS form and with or without a closing slash, so both
         // differences are levelled out before comparing.
         std::string native = platform::native_path(reader.options.tmpdir.expanded);
         if (native.back() == '/') native.pop_back();
         return native == "/var/orv/tmp";
       }},
  };
  for (const Row& row : rows) {
    // Applies the defaults again before each row makes its own change.
    SetUp();
    row.set();
    save_and_read_back();
    EXPECT_TRUE(row.same()) << row.what;
  }
}

TEST_F(SaveOptions, LayoutWithoutNotesAndItsSpecialForms) {
  reader.options.fullname = "";
  reader.options.prefix = "> ";
  reader.options.printsep = std::string("\f\n");
  reader.options.weedout.insert(reader.options.weedout.end(), {"X-Foo:", "X-Bar:", "X-Baz:"});
  std::string text = options_file_text(reader, dir.file("none"));
  // A match at position 0 means that the text begins with this header. The full name is empty, so
  // the third line ends after the version without a "for" and a name.
  EXPECT_EQ(text.rfind("#\n# .orv/orvrc - options file for the ORV mail system\n#\n"
                       "# Saved automatically by ORV IBM-PC Windows v1 PL0\n#\n"
                       "# For yes/no settings with ?, ON means yes, OFF means no\n\n"
                       "calendar = ",
                       0),
            0u)
      << text.substr(0, 300);
  // The blank at the end of the prefix is written as an underscore, so it stays visible in the
  // line.
  EXPECT_NE(text.find("\n\nprefix = >_\n\n"), std::string::npos);
  // The form feed becomes the octal escape \014 and the line end becomes \n, which keeps the value
  // on one line.
  EXPECT_NE(text.find("\n\nprintsep = \\014\\n\n\n"), std::string::npos);
  // Only the headers added by the user are listed, each in quotes, and a marker closes the list.
  EXPECT_NE(
      text.find("\n\nweedout = \"X-Foo:\" \"X-Bar:\" \"X-Baz:\" \t\"*end-of-user-headers*\"\n\n"),
      std::string::npos);
  EXPECT_NE(text.find("\n\nsortby = Reverse-Sent\n\n"), std::string::npos);
  EXPECT_EQ(text.find("\nsignature ="), std::string::npos);  // only its two halves are kept
  EXPECT_EQ(text.find("alternatives"), std::string::npos);   // empty list: no line
  // Every value line is followed by an empty line; nothing but the header is a comment.
  EXPECT_EQ(text.find("\n#", text.find("calendar")), std::string::npos);
}

TEST_F(SaveOptions, FullNameHeaderAndTheOrderOfTheFirstOptions) {
  reader.options.fullname = "Joe Public";
  std::string text = options_file_text(reader, dir.file("none"));
  EXPECT_NE(text.find("# Saved automatically by ORV IBM-PC Windows v1 PL0 for Joe Public\n#\n\n"),
            std::string::npos);
  std::vector<std::string> order = {
      "calendar",       "editor",          "escape",    "fullname",  "receivedmail", "maildir",
      "tmpdir",         "pager",           "prefix",    "print",     "sentmail",     "shell",
      "localsignature", "remotesignature", "sigdashes", "sortby",    "alwaysdelete", "alwaysstore",
      "alwayskeep",     "arrow",           "poptime",   "popserver", "monochrome",   "timeout",
      "titles",         "userlevel",       "warnings",  "printsep",  "messagesep",   "weed",
      "weedout"};
  // The search for each name starts behind the place of the one before, so a name that comes too
  // early counts as missing. The line end before the name and the " = " after it keep "weed" from
  // matching "weedout" and "print" from matching "printsep".
  size_t at = 0;
  for (const std::string& name : order) {
    size_t found = text.find("\n" + name + " = ", at);
    ASSERT_NE(found, std::string::npos) << name;
    at = found + 1;
  }
}

// No password is kept in orv.rc, not even under a substitution.
TEST_F(SaveOptions, NoPopPasswordIsWritten) {
  // The password is put in both places that can hold it, scrambled in the options and plain in the
  // session, and then both forms are looked for in the whole text.
  reader.options.popsignature = scramble("s3cret");
  reader.pop_password = "s3cret";
  std::string text = options_file_text(reader, dir.file("none"));
  EXPECT_EQ(text.find("popsignature"), std::string::npos) << text;
  EXPECT_EQ(text.find(scramble("s3cret")), std::string::npos);
  EXPECT_EQ(text.find("s3cret"), std::string::npos);
}

TEST_F(SaveOptions, CommentsFromTheNotesFileWithoutCarriageReturns) {
  // A line with an option's name opens its section and the "#" lines under it are the comment. The
  // sample mixes CR LF with plain line ends, has lines that are neither name nor comment, and ends
  // with a name that is no option, whose comment must disappear.
  orv_test::write_file(dir.file("orvrc.inf"),
                       "# Notes file\r\n\r\neditor\r\n# Your editor.\r\n# Any command.\r\n"
                       "not-a-comment\r\nx\r\nweed\n# Weeding?\n\nunknownname\n# lost\n");
  std::string text = options_file_text(reader, dir.file("orvrc.inf"));
  EXPECT_NE(text.find("\n\n# Your editor.\n# Any command.\neditor = "), std::string::npos) << text;
  EXPECT_NE(text.find("\n\n# Weeding?\nweed = ON\n\n"), std::string::npos);
  EXPECT_EQ(text.find("lost"), std::string::npos);
  EXPECT_EQ(text.find('\r'), std::string::npos);
  // An option the notes do not name gets no comment.
  EXPECT_NE(text.find("\n\nshell = "), std::string::npos) << text;
}

// The whole text, byte for byte, with comments from a small notes file with CR LF lines.
TEST_F(SaveOptions, ExactBytesAgainstAFixture) {
  // Fixed paths replace those of the scratch directory, which could not be part of a stored
  // fixture. The defaults are then applied again so that they follow the new paths.
  reader.environment.variables["ORV"] = "/orv";
  reader.paths.home_dir = "/home/joe";
  set_option_defaults(reader);
  reader.options.fullname = "Joe Public";
  reader.options.weedout.push_back("X-Mailer-Info:");
  reader.options.alternatives = {"joe@example.com"};
  reader.options.tmpdir =
      PathOption{"\\orv\\tmp\\", "\\orv\\tmp\\"};  // the default is the user's own
  const std::string fixtures = orv_test::source_dir() + "/tests/reader/ops/fixtures/";
  EXPECT_EQ(options_file_text(reader, fixtures + "notes.inf"),
            orv_test::read_file(fixtures + "saved-orv.rc"));
}

TEST_F(SaveOptions, SavedFileReplacesTheOldOneWithABackup) {
  // Gives the save an old file to replace; its one line must turn up unchanged in the backup.
  orv_test::write_file(rc(), "editor = old\n");
  orv_test::write_file(dir.file("orvrc.inf"), "editor\n# The editor.\n");
  reader.options.editor = {"ed", "ed"};
  ASSERT_EQ(save_options(reader), 1);
  EXPECT_EQ(reader.screen.error_text, "Options saved in file " + rc() + ".");
  std::string saved = without_crs(orv_test::read_file(rc()));
  EXPECT_NE(saved.find("# The editor.\neditor = ed\n"), std::string::npos);
  EXPECT_EQ(orv_test::read_file(dir.path() + "/joe/orvrc.old"), "editor = old\n");
  EXPECT_EQ(read_options_file(reader, rc()), true);
  struct stat st;
  ASSERT_EQ(::stat(rc().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);  // it holds the scrambled POP password
  // No working file is left beside it.
  int files = 0;
  // The backup goes into another directory, so orv.rc has to be the only entry here.
  for (const auto& e : std::filesystem::directory_iterator(dir.path() + "/home")) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 1);
}

// A write that runs out of room (the file size limit stands in for a full disk) leaves the old
// file whole and says why.
TEST_F(SaveOptions, FailedWriteLeavesTheOldFile) {
  const std::string old = "editor = old\n" + std::string(100, '#') + "\n";
  orv_test::write_file(rc(), old);
  struct rlimit before;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  struct rlimit small = before;
  // The old file is far below 512 bytes, but the complete options text is longer, so the write
  // fails partway.
  small.rlim_cur = 512;
  // Going over the limit raises SIGXFSZ, which would end the test program; when it is ignored, the
  // write returns an error instead.
  auto previous = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  int result = save_options(reader);
  // The limit applies to the whole process, so it is lifted before the results are checked and the
  // file is read.
  setrlimit(RLIMIT_FSIZE, &before);
  ::signal(SIGXFSZ, previous);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(orv_test::read_file(rc()), old);
  // Only the part up to the bracket is compared, because the reason behind it comes from the
  // system.
  EXPECT_EQ(
      reader.screen.error_text.rfind("Can't save configuration! Can't write to " + rc() + " [", 0),
      0u)
      << reader.screen.error_text;
  int files = 0;
  // The one file left must be the old orv.rc; an unfinished working file would make it two.
  for (const auto& e : std::filesystem::directory_iterator(dir.path() + "/home")) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 1);
}

// The OpenPGP options are written once set, and read back as they were; a file without them
// keeps the form it always had (the fixture above).
TEST_F(SaveOptions, OpenPgpOptionsAreWrittenOnceSetAndReadBack) {
  // With the defaults nothing about these options may appear in the text, under any of their
  // names.
  std::string text = options_file_text(reader, dir.file("none"));
  EXPECT_EQ(text.find("pgp"), std::string::npos) << text;
  reader.options.pgpsign = 1;
  reader.options.pgpencrypt = 1;
  reader.options.pgpkey = "0x89A6A5FB3BA1242C";
  text = options_file_text(reader, dir.file("none"));
  EXPECT_NE(text.find("\npgpsign = ON\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\npgpencrypt = ON\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\npgpkey = 0x89A6A5FB3BA1242C\n"), std::string::npos) << text;
  // The defaults are not applied this time, so the three values checked below come from the text
  // alone.
  reader.options = Options{};
  read_options_text(reader, text);
  EXPECT_EQ(reader.options.pgpsign, 1);
  EXPECT_EQ(reader.options.pgpencrypt, 1);
  EXPECT_EQ(reader.options.pgpkey, "0x89A6A5FB3BA1242C");
}

}  // namespace
}  // namespace orv
