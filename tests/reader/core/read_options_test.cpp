/*
 * Feeds option text and whole options files to the reader and checks the resulting options, the
 * files on disk and the text shown on a recording port. The fixture sets up environment, paths and
 * front end before the defaults are computed, and each test then goes in at one of three points:
 * the text parser, the full start with its creation question, or the final pass over folder names.
 * Options stay in the same reader between calls within a test, so later checks often build on what
 * earlier lines left behind. Tests in which the program ends run that call in a child process, so
 * the parent's reader is unchanged afterwards.
 */
#include "reader/core/read_options.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "platform/fs/dos_path.h"
#include "reader/config/options.h"
#include "reader/core/reader.h"
#include "tests/reader/recording_port.h"
#include "tests/support/test_support.h"

namespace orv {
namespace {

// A native path as the path rules show it.
std::string dos(std::string path) {
  // Paths read from the options file expand with backslashes, while the scratch directory is named
  // with slashes, so "/a/b" must become "\a\b" before the two can be compared.
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

// The creation question answered by the test; without an answer, No.
class CreationFrontEnd : public FrontEnd {
 public:
  bool ask_create_options(const std::string& first, const std::string& second) override {
    // An empty std::function tests false, so a test that sets no answer declines the creation.
    // Calling it unchecked would throw std::bad_function_call.
    return answer && answer(first, second);
  }
  std::function<bool(const std::string&, const std::string&)> answer;
};

// A reader with a known environment, user and home inside a scratch directory. The package
// directory and TMPDIR are the same place here, so a template is put straight into the scratch
// directory.
class ReadOptions : public ::testing::Test {
 protected:
  void SetUp() override {
    // The environment the reader started with: TMPDIR and the package directory ORV ($E),
    // no EDITOR, PAGER or SHELL.
    reader.environment.variables = {{"TMPDIR", dir.path()}, {"ORV", dir.path()}};
    reader.front = &front;
    reader.paths.user_name = "joe";
    reader.paths.home_dir = dir.path() + "/home";
    reader.paths.incoming_mailbox = dir.path() + "/home/incoming";
    // Must come last: the defaults are worked out from the environment and paths set above.
    set_option_defaults(reader);
  }

  Reader reader;
  orv_test::ScratchDir dir;
  CreationFrontEnd front;
  // Built from reader.screen, so it has to be declared after the reader: members are constructed
  // in declaration order and destroyed in reverse.
  RecordingPort port{reader.screen, PortOutput::screen_and_standard_output};
};

TEST_F(ReadOptions, EditorSpellingsAndSynonyms) {
  for (const char* line :
       {"Editor=emacs", "editor = emacs", "editor emacs", "EDITOR=emacs", "editor\t=\temacs  \t"}) {
    // Cleared for each spelling, as otherwise a line that was not understood would still show
    // "emacs" from the one before.
    reader.options.editor = PathOption{};
    read_options_text(reader, line);
    EXPECT_EQ(reader.options.editor.raw, "emacs") << line;
  }
  // "mailedit" is a synonym for the editor key and changes it from emacs to vi. "mail_edit" is
  // not: it draws a complaint that quotes the line, and the editor keeps its value.
  read_options_text(reader, "mailedit = vi\n");
  EXPECT_EQ(reader.options.editor.raw, "vi");
  EXPECT_EQ(port.take(), "");
  read_options_text(reader, "mail_edit = vi\n");
  EXPECT_EQ(reader.options.editor.raw, "vi");
  EXPECT_EQ(port.take(),
            "I can't understand line 1 in your \"orv.rc\" file:\n> mail_edit = vi\n"
            "Press a key to continue:\n");
}

TEST_F(ReadOptions, KeysWithoutValuesAreSkippedSilently) {
  reader.options.editor = PathOption{"kept", "kept"};
  // Five lines: a key with "=" and no value, a bare key, a comment, an unknown bare word and a
  // blank line. Even the unknown "x" passes without complaint because it has no value, whereas an
  // unknown key with a value, such as "wibble = 3", is reported.
  read_options_text(reader, "editor =\neditor\n#editor = vi\nx\n\n");
  EXPECT_EQ(reader.options.editor.raw, "kept");
  EXPECT_EQ(port.take(), "");
}

// "page" is a synonym for "pager", and must touch neither movepage nor clear_pages. A "+" after
// "builtin" is what turns clear_pages on.
TEST_F(ReadOptions, PageMeansThePager) {
  read_options_text(reader, "page = more\n");
  EXPECT_EQ(reader.options.pager.raw, "more");
  EXPECT_EQ(reader.options.movepage, 0);
  EXPECT_EQ(reader.options.clear_pages, 0);
  read_options_text(reader, "pager = builtin+\n");
  EXPECT_EQ(reader.options.clear_pages, 1);
}

TEST_F(ReadOptions, WeedoutContinuesOverCommentsUntilAKnownKey) {
  read_options_text(reader,
                    "weedout = X-Foo:\n"
                    "# a comment\n"
                    "\n"
                    "\t\"X-Bar:\" \"*end-of-user-headers*\" \"X-Baz:\"\n"
                    "\t\"X_Qux:\"\n"
                    "names = on\n"
                    "\t\"X-Late:\"\n");
  // The defaults fill places 0 to 11, the last being their end marker, so the user's headers start
  // at 12.
  std::vector<std::string> user(reader.options.weedout.begin() + 12, reader.options.weedout.end());
  EXPECT_EQ(user, (std::vector<std::string>{"X-Foo:", "X-Bar:", "X Qux:"}));
  EXPECT_EQ(reader.options.weedout[11], "*end-of-defaults*");
  EXPECT_NE(port.take().find("I can't understand line 7"), std::string::npos);
}

TEST_F(ReadOptions, AlternativesAreKeptInFileOrderAndCut) {
  read_options_text(reader, "alternatives = joe@a.org, joe@b.org\n  'j@c'\n");
  // A second "alternatives" line adds to the list instead of replacing it: three addresses from
  // the first text and one from this make four. The 60 letters are cut to 47. Commas, blanks and
  // the indented line all separate entries, and the quotes round 'j@c' are removed.
  read_options_text(reader, "alternatives " + std::string(60, 'x') + "\n");
  ASSERT_EQ(reader.options.alternatives.size(), 4u);
  EXPECT_EQ(reader.options.alternatives[0], "joe@a.org");
  EXPECT_EQ(reader.options.alternatives[2], "j@c");
  EXPECT_EQ(reader.options.alternatives[3], std::string(47, 'x'));
}

TEST_F(ReadOptions, FlagValues) {
  const std::pair<const char*, int> rows[] = {
      {"Yes", 1}, {"ON", 1}, {"True", 1}, {"onwards", 1}, {"1", 0}, {"enable", 0}, {"off", 0},
  };
  for (const auto& [value, on] : rows) {
    // Starts from the opposite of the expected value, so the check passes only if the line really
    // wrote the option. Note from the rows that "onwards" counts as on, while "1" and "enable"
    // count as off.
    reader.options.names = 1 - on;
    read_options_text(reader, std::string("names = ") + value);
    EXPECT_EQ(reader.options.names, on) << value;
  }
}

TEST_F(ReadOptions, NumbersSortKeysAndTheirComplaints) {
  struct Row {
    const char* line;
    const char* complaint;  // empty when none
  };
  const Row rows[] = {
      {"sortby = Reverse-Received", ""},
      {"sortby = date", "I can't understand sort key date in line 1 in your \"orv.orv\" file\n"},
      {"timeout = 5", "Warning: timeout is set to less than 10 seconds. Ignored.\n"},
      {"bounceback = 36", "Warning: bounceback is set to greater than 35 (max-hops). Ignored.\n"},
      {"bounce = 35", ""},
      {"userlevel = -2x", ""},
  };
  // The rows share one reader, so the values checked after the loop are what the whole sequence
  // leaves. Each row expects just its own complaint, which relies on take() handing over the text
  // gathered since the last call.
  for (const auto& r : rows) {
    read_options_text(reader, r.line);
    EXPECT_EQ(port.take(), r.complaint) << r.line;
  }
  EXPECT_EQ(reader.options.sortby, -2);  // "date" left it alone
  EXPECT_EQ(reader.options.timeout, 0);
  // "bounce" is a synonym for "bounceback", and 35 is the highest value accepted, so it replaces
  // what the refused 36 left.
  EXPECT_EQ(reader.options.bounceback, 35);
  // The number is read up to the first character that does not belong to it: "-2x" gives -2.
  EXPECT_EQ(reader.options.userlevel, -2);
  read_options_text(reader, "bounceback = 36");
  // A value out of range sets the option to 0 and does not keep the earlier one: the 35 is gone.
  EXPECT_EQ(reader.options.bounceback, 0);
  // Sort keys ignore case and may have further text after the name. "Rev-" or "Reverse-" makes the
  // code negative, and the spelling "recieved" is accepted, so this key is received, 2, reversed
  // to -2.
  EXPECT_EQ(sort_key_code("REV-RECIEVED-ANYTHING"), -2);
  EXPECT_EQ(sort_key_code("recieved"), 2);
  EXPECT_EQ(sort_key_code("rev-folder"), -7);
  EXPECT_EQ(sort_key_code("Threads"), 8);
  EXPECT_EQ(sort_key_code("Reverse-Threads"), -8);
}

TEST_F(ReadOptions, EscapedSeparators) {
  // After the C++ escapes the file holds \f\n and \101\\. Octal 101 is 65, the letter A, and a
  // doubled backslash gives a single one.
  read_options_text(reader, "printsep = \\f\\n\nmessagesep = \\101\\\\\n");
  EXPECT_EQ(reader.options.printsep, std::optional<std::string>("\f\n"));
  EXPECT_EQ(reader.options.messagesep, std::optional<std::string>("A\\"));
  // The harder escapes: an unknown one such as \q yields its letter, \7 is an octal number of one
  // digit that ends at the x, and a lone backslash at the end of the line is dropped.
  read_options_text(reader, "messagesep = a\\tb\\q\\7x\\\n");
  EXPECT_EQ(reader.options.messagesep, std::optional<std::string>("a\tbq\007x"));
}

TEST_F(ReadOptions, SwitchesFromTheCommandLineWin) {
  reader.options.menu = 0;   // -m
  reader.options.arrow = 1;  // -a
  // Both options were moved by a switch before the file is read, and the file asks for the
  // opposite of each. Neither request may take effect.
  read_options_text(reader, "menu = on\narrow = off\n");
  EXPECT_EQ(reader.options.menu, 0);
  EXPECT_NE(reader.options.arrow, 0);
  // With the menu back at 1, as if no switch had been given, the file may turn it off. "menus" is
  // a synonym for "menu".
  reader.options.menu = 1;
  read_options_text(reader, "menus = off\n");
  EXPECT_EQ(reader.options.menu, 0);
  read_options_text(reader, "formletters = on\nsoftkeys = yes\nalwaysleave = on\n");
  // Turning form letters on stores 2, not 1. The other two lines are synonyms: "softkeys" sets
  // keypad, and "alwaysleave" sets alwayskeep without touching alwaysstore.
  EXPECT_EQ(reader.options.forms, 2);
  EXPECT_EQ(reader.options.keypad, 1);
  EXPECT_EQ(reader.options.alwayskeep, 1);
  EXPECT_EQ(reader.options.alwaysstore, 0);
}

TEST_F(ReadOptions, PathsAreExpandedAndTheRawFormKept) {
  // $E takes the value of the ORV variable, the underscore in the prefix stands for a blank, and a
  // single "signature" line fills both the local and the remote signature.
  read_options_text(reader, "maildir = $E/mail\nprefix = >_\nsignature = ~/sig\n");
  EXPECT_EQ(reader.options.maildir.raw, "$E/mail");
  EXPECT_EQ(reader.options.maildir.expanded, dos(dir.path()) + "\\mail");
  EXPECT_EQ(reader.options.prefix, "> ");
  EXPECT_EQ(reader.options.localsignature.raw, "~/sig");
  EXPECT_EQ(reader.options.remotesignature.raw, "~/sig");
}

// Every user of tmpdir appends a bare file name to it ("orvprint.tmp"), so the directory read
// from the file ends in a separator whichever way it was written.
TEST_F(ReadOptions, TmpdirFromTheFileEndsInASeparator) {
  // No separator, a slash and a backslash at the end: all three must expand to the same path with
  // exactly one closing backslash, while the raw form stays as typed.
  for (const char* value : {"~/tmp", "~/tmp/", "~\\tmp\\"}) {
    read_options_text(reader, std::string("tmpdir = ") + value + "\n");
    EXPECT_EQ(reader.options.tmpdir.raw, value);
    EXPECT_EQ(reader.options.tmpdir.expanded, dos(dir.path()) + "\\home\\tmp\\") << value;
  }
}

// The system reads a name only up to a NUL byte: such a line is refused whole, with its number.
TEST_F(ReadOptions, ALineHoldingANulByteIsRefused) {
  using namespace std::string_literals;
  std::string before = reader.options.tmpdir.expanded;
  // The s suffix makes a std::string of the literal's full length. As a plain C string the text
  // would end at the first NUL and the later lines would never be read.
  read_options_text(reader,
                    "tmpdir /bin\0\n"
                    "maildir = ~/mail\n"
                    "receivedmail = ~/in\0x\n"
                    "weedout = X-One:\n"
                    "\tX-Two:\0\n"
                    "editor = vi\0 -x\n"s);
  EXPECT_EQ(port.take(),
            "Line 1 in your \"orv.rc\" file holds a NUL byte: ignored.\n\r"
            "Line 3 in your \"orv.rc\" file holds a NUL byte: ignored.\n\r"
            "Line 5 in your \"orv.rc\" file holds a NUL byte: ignored.\n\r"
            "Line 6 in your \"orv.rc\" file holds a NUL byte: ignored.\n\r");
  EXPECT_EQ(reader.options.tmpdir.expanded, before);
  EXPECT_EQ(reader.options.maildir.raw, "~/mail");
  EXPECT_FALSE(reader.options.receivedmail_from_file);
  EXPECT_EQ(reader.options.weedout.back(), "X-One:");
  EXPECT_EQ(reader.options.editor.raw, "vi");
}

// What once removed /bin: a temporary directory "/bin\0" and then a line whose expansion ends
// the program, whose clean-up removed the temporary directory's own name. Here /bin is a
// stand-in in the scratch directory, a link as on merged-/usr systems.
TEST_F(ReadOptions, ATemporaryDirectoryHoldingANulByteRemovesNothingAtTheExit) {
  using namespace std::string_literals;
  std::filesystem::create_directories(dir.path() + "/usr/bin");
  // The link's target is relative and resolves from the directory that holds the link, so it
  // points to usr/bin inside the scratch directory.
  std::filesystem::create_directory_symlink("usr/bin", dir.path() + "/bin");
  orv_test::write_file(dir.path() + "/usr/bin/sh", "#!");
  reader.environment.variables.erase("ORV");  // so that $E expands to nothing
  std::string text = "tmpdir "s + dir.path() + "/bin\0\nmaildir $E\n"s;
  // The child process ends here with status 0, but it shares the disk with the parent. Had its
  // clean-up removed the link, the checks below would see that.
  EXPECT_EXIT(read_options_text(reader, text), ::testing::ExitedWithCode(0), "");
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path() + "/bin"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() + "/bin/sh"));
}

// A signature of "on" is not taken as a file name: the notice is printed and the signature stays
// empty.
TEST_F(ReadOptions, ObsoleteSignatureIsReportedAndChangesNothing) {
  read_options_text(reader, "signature = on\n");
  EXPECT_EQ(port.take(),
            "\"signature\" used in obsolete way in .orv/orvrc file. Ignored!\n\r"
            "\t(Signature should specify the filename to use rather than on/off.)\n\r\n");
  EXPECT_EQ(reader.options.localsignature.raw, "");
}

TEST_F(ReadOptions, MalformedFileIsReportedLineByLineWithoutStopping) {
  port.type("abc");
  read_options_text(reader,
                    "# orv.rc\n"
                    "editor = vi\n"
                    "wibble = 3\n"
                    "names = off\n"
                    "=oops\n"
                    "sortby = nonsense\n"
                    "%%%%\n"
                    "pager = less\n");
  std::string out = port.take();
  EXPECT_NE(out.find("I can't understand line 3 in your \"orv.rc\" file:\n> wibble = 3\n"),
            std::string::npos);
  EXPECT_NE(out.find("I can't understand line 5 in your \"orv.rc\" file:\n> =oops\n"),
            std::string::npos);
  EXPECT_NE(out.find("I can't understand sort key nonsense in line 6"), std::string::npos);
  EXPECT_NE(out.find("I can't understand line 7 in your \"orv.rc\" file:\n> %%%%\n"),
            std::string::npos);
  EXPECT_EQ(port.keys_read, 3);  // one key per complaint
  EXPECT_EQ(reader.options.editor.raw, "vi");
  EXPECT_EQ(reader.options.names, 0);
  EXPECT_EQ(reader.options.pager.raw, "less");
}

TEST_F(ReadOptions, TooManyWeedHeadersEndTheProgram) {
  std::string text = "weedout =";
  // 138 headers and the 12 defaults come to 150, the most the list takes. Every twentieth header
  // starts an indented line, so the count also runs across continuation lines.
  for (int i = 0; i < 138; ++i) text += (i % 20 == 19 ? "\n\t" : " ") + std::to_string(i) + ":";
  read_options_text(reader, text);
  EXPECT_EQ(reader.options.weedout.size(), 150u);
  // One header beyond the full list ends the program with status 1.
  EXPECT_EXIT(read_options_text(reader, "weedout = one-more:"), ::testing::ExitedWithCode(1), "");
}

TEST_F(ReadOptions, DefaultsFollowTheEnvironment) {
  reader.environment.variables["EDITOR"] = "vi";
  // EDITOR was added after SetUp had already computed the defaults, so they are computed again.
  // The weed list still has 12 entries afterwards: a second call replaces the defaults and does
  // not append them.
  set_option_defaults(reader);
  EXPECT_EQ(reader.options.editor.raw, "vi");
  EXPECT_EQ(reader.options.shell.raw, "command.com /c");
  EXPECT_EQ(reader.options.pager.raw, "builtin+");
  EXPECT_EQ(reader.options.weedout.size(), 12u);
}

TEST_F(ReadOptions, TheDefaultTemporaryDirectoryIsTheUsersOwn) {
  namespace fs = std::filesystem;
  // The directory name carries the numeric user id, so users who share one TMPDIR get different
  // names.
  const std::string own = dir.path() + "/orv-" + std::to_string(getuid());
  // In $TMPDIR, made for the user alone, never the package directory ($ORV).
  EXPECT_EQ(reader.options.tmpdir.expanded, own + "/");
  EXPECT_EQ(fs::status(own).permissions(), fs::perms::owner_all);
  set_option_defaults(reader);  // the second start finds it
  EXPECT_EQ(reader.options.tmpdir.expanded, own + "/");

  // One that others may enter, or a link planted in its place, is passed over for a fresh one.
  struct Row {
    const char* what;
    std::function<void()> plant;
  } rows[] = {
      {"open to others",
       [&] { fs::permissions(own, fs::perms::owner_all | fs::perms::others_all); }},
      {"a link",
       [&] {
         // The real directory must go first, since a link cannot be created under a name that
         // exists. The link leads to a real directory, so only a check of the link itself tells it
         // from a proper one.
         fs::remove_all(own);
         fs::create_directory(dir.path() + "/elsewhere");
         fs::create_directory_symlink(dir.path() + "/elsewhere", own);
       }},
  };
  for (const Row& row : rows) {
    row.plant();
    set_option_defaults(reader);
    const std::string& tmp = reader.options.tmpdir.expanded;
    // The replacement has the usual name, a dot and a suffix. It must again end in a slash and be
    // open to its owner alone.
    EXPECT_TRUE(tmp.starts_with(own + ".")) << row.what << ": " << tmp;
    EXPECT_EQ(tmp.back(), '/') << row.what;
    EXPECT_EQ(fs::status(tmp).permissions(), fs::perms::owner_all) << row.what;
  }
}

TEST_F(ReadOptions, MissingFileIsCreatedFromTheTemplateWhenTheUserAgrees) {
  orv_test::write_file(dir.file("orvrc.def"), "# template\nuserlevel = 2\n");
  static std::vector<std::string> asked;  // the box's two fields: what Yes makes
  // The vector is static so that a lambda without captures can use it. It therefore outlives the
  // test, and is emptied for runs repeated in one process.
  asked.clear();
  front.answer = [](const std::string& first, const std::string& second) {
    asked = {first, second};
    return true;
  };
  // A fixed, common mask makes the mailbox check below meaningful: a file made with mode 0666
  // would come out as 0644 under 022, so owner-only access has to be asked for. The old mask is
  // put back at once because it belongs to the whole process.
  mode_t old_mask = umask(022);
  read_options(reader);
  umask(old_mask);
  EXPECT_EQ(asked,
            (std::vector<std::string>{dir.path() + "/home/orv.rc",
                                      platform::native_path(reader.paths.incoming_mailbox)}));
  // The template sets 2, so the new file was not just written but also read in the same call.
  EXPECT_EQ(reader.options.userlevel, 2);
  EXPECT_EQ(orv_test::read_file(dir.path() + "/home/orv.rc"), "# template\nuserlevel = 2\n");
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "/home/folders"));
  EXPECT_TRUE(std::filesystem::is_directory(reader.options.tmpdir.expanded));
  // The incoming mailbox is the user's alone, as mutt and fetchmail make it.
  EXPECT_EQ(std::filesystem::status(dir.path() + "/home/incoming").permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(reader.options.receivedmail.expanded, dos(dir.path()) + "\\home\\received");
}

// The directories made on the first start are those of the new orv.rc, not the defaults: the
// default tmpdir lies in the package directory, which an installation keeps read-only.
TEST_F(ReadOptions, CreationMakesTheDirectoriesTheNewFileNames) {
  orv_test::write_file(dir.file("orvrc.def"), "maildir = ~/Mail\ntmpdir = ~/scratch\n");
  front.answer = [](const std::string&, const std::string&) { return true; };
  // Mail and scratch come from the template just copied. If the directories were made before the
  // new file was read, the default "folders" would appear instead.
  read_options(reader);
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "/home/Mail"));
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "/home/scratch"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/home/folders"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/tmp"));
}

// The POP password an older version left in orv.rc is read once and taken out of the file.
TEST_F(ReadOptions, AnOldPopSignatureIsReadAndDroppedFromTheFile) {
  namespace fs = std::filesystem;
  std::filesystem::create_directories(dir.path() + "/home/folders");
  const std::string path = dir.path() + "/home/orv.rc";
  // The last line but one starts with the same letters as the key to be removed, so a match on the
  // beginning of the line alone would delete it too. Only the one line goes: the blank lines on
  // either side of it both stay.
  orv_test::write_file(path,
                       "# mine\npopserver = pop.example.com\n\npopsignature = >36<:/(\n\n"
                       "popsignatures are not this = x\nuserlevel = 2\n");
  read_options(reader);
  EXPECT_EQ(reader.options.popsignature, ">36<:/(");  // for this session's fetch
  EXPECT_EQ(reader.options.userlevel, 2);
  EXPECT_EQ(orv_test::read_file(path),
            "# mine\npopserver = pop.example.com\n\n\npopsignatures are not this = x\n"
            "userlevel = 2\n");
  EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  // A file without the line is left as it is.
  auto before = fs::last_write_time(path);
  // The first call already removed the line, so this one has nothing to drop and must not rewrite
  // the file, which the unchanged modification time shows.
  read_options(reader);
  EXPECT_EQ(fs::last_write_time(path), before);
}

TEST_F(ReadOptions, MissingFileWithoutTemplateGetsTheTwoLines) {
  // The user agrees but there is no template, so a minimal file is written and then read back,
  // which is why the editor becomes "edit".
  front.answer = [](const std::string&, const std::string&) { return true; };
  read_options(reader);
  EXPECT_EQ(orv_test::read_file(dir.path() + "/home/orv.rc"),
            "# init orv.rc file\neditor=edit\n\n");
  EXPECT_EQ(reader.options.editor.raw, "edit");
}

TEST_F(ReadOptions, RefusedCreationFallsBackToTheTemplateThenToDefaults) {
  front.answer = [](const std::string&, const std::string&) { return false; };
  orv_test::write_file(dir.file("orvrc.def"), "userlevel = 1\n");
  // After a refusal the template itself is read for this session, along with a warning, and no
  // orv.rc is made.
  read_options(reader);
  EXPECT_EQ(reader.options.userlevel, 1);
  EXPECT_NE(port.take().find("Warning: could not open new \""), std::string::npos);
  std::filesystem::remove(dir.file("orvrc.def"));
  reader.options.userlevel = 0;
  // With the template gone as well, the second call has no file to read and says that it uses the
  // defaults.
  read_options(reader);
  EXPECT_NE(port.take().find("\nUsing default parameters.\n\r"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/home/orv.rc"));
}

TEST_F(ReadOptions, BatchModeWithoutOptionsFileEnds) {
  // In send-only mode a missing options file ends the program with status 0.
  reader.startup_flags.send_only = 1;
  EXPECT_EXIT(read_options(reader), ::testing::ExitedWithCode(0), "");
}

TEST_F(ReadOptions, ReceivedAndSentShorthandsNameFoldersInTheFolderDirectory) {
  // Only the first "=" separates key and value; the second belongs to the name. A leading "=" or
  // "+" stands for the folder directory, so once finish_options has run "=in" is maildir followed
  // by "\in", while the raw form keeps the shorthand.
  read_options_text(reader, "receivedmail = =in\nsentmail = +out\n");
  finish_options(reader);
  EXPECT_EQ(reader.options.receivedmail.expanded, reader.options.maildir.expanded + "\\in");
  EXPECT_EQ(reader.options.sentmail.expanded, reader.options.maildir.expanded + "\\out");
  EXPECT_EQ(reader.options.receivedmail.raw, "=in");
}

}  // namespace
}  // namespace orv
