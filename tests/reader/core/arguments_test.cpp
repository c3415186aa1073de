/*
 * Checks the command line at two levels: next_option hands out one option letter for each call,
 * and parse_arguments turns a whole line into startup flags and a folder name. The position in the
 * line is kept in an OptionScanner, so each line needs a fresh one. Messages are caught by a
 * RecordingPort and taken out with take. Cases that end the program run under EXPECT_EXIT in a
 * child process, so the flags they set are not seen by the test.
 */
#include "reader/core/arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/core/reader.h"
#include "reader/core/reader_state.h"
#include "tests/reader/recording_port.h"

namespace orv {
namespace {

// An argv that lives as long as the test.
struct Argv {
  // The pointers lead into the strings of words, so words must not change afterwards, and a copy
  // of this object would still point into the first one.
  explicit Argv(std::vector<std::string> given) : words(std::move(given)) {
    for (auto& w : words) pointers.push_back(w.data());
    // argv ends with a null pointer, which argc does not count.
    pointers.push_back(nullptr);
  }
  int argc() const { return int(words.size()); }
  char** argv() { return pointers.data(); }
  std::vector<std::string> words;
  std::vector<char*> pointers;
};

TEST(NextOption, FollowsTheSingleLetterConvention) {
  TextScreen screen;
  RecordingPort port{screen, PortOutput::screen_and_standard_output};
  struct Row {
    std::vector<std::string> args;
    std::string expected;  // letters, with =argument, ? for errors, | at the end
  };
  // Letters can share one dash, and an argument can be joined to its letter or be the next word.
  // Both "--" and a lone "-" end the options. An unknown letter gives ? and the scan goes on. The
  // colon in "-a:" is an error although the option string contains one, since there it only marks
  // letters that take an argument.
  const Row rows[] = {
      {{"winorv", "-ak", "-f", "box", "x"}, "a k f=box |"},
      {{"winorv", "-fbox", "-z"}, "f=box z |"},
      {{"winorv", "-af", "box"}, "a f=box |"},
      {{"winorv", "--", "-a"}, "|"},
      {{"winorv", "-", "-a"}, "|"},
      {{"winorv", "-q", "-a"}, "? a |"},
      {{"winorv", "-a:"}, "a ? |"},
      {{"winorv", "-f"}, "? |"},
  };
  for (const auto& r : rows) {
    Argv a(r.args);
    OptionScanner s;
    std::string got;
    int letter;
    while ((letter = next_option(s, a.argc(), a.argv(), "?acd:f:hkKms:U:u:Vvwz")) != -1) {
      got += char(letter);
      // The argument has to be emptied again for a letter without one: "-fbox -z" must give "f=box
      // z", not "z=box".
      if (!s.argument.empty()) got += "=" + s.argument;
      got += ' ';
    }
    got += '|';
    EXPECT_EQ(got, r.expected) << r.args[1];
  }
  Argv bad({"winorv", "-q", "-f"});
  OptionScanner s;
  // Drops the messages left by the rows above, so that the text compared below comes from this
  // command line alone.
  port.take();
  while (next_option(s, bad.argc(), bad.argv(), "f:") != -1) {
  }
  EXPECT_EQ(port.take(), "winorv: illegal option -- q\nwinorv: option requires an argument -- f\n");
}

class ParseArguments : public ::testing::Test {
 protected:
  std::string parse(std::vector<std::string> words) {
    // This argv is gone when parse returns, so the folder name and the flags read afterwards
    // cannot be pointers into it.
    Argv a(std::move(words));
    std::string list;
    std::string folder = parse_arguments(reader, a.argc(), a.argv(), list);
    return folder;
  }
  Reader reader;
  StartupFlags& startup_flags = reader.startup_flags;
  // Declared after reader because it is bound to the reader's screen, and members are built in the
  // order they are declared.
  RecordingPort port{reader.screen, PortOutput::screen_and_standard_output};
};

TEST_F(ParseArguments, SwitchesSetTheirFlags) {
  EXPECT_EQ(parse({"winorv", "-a", "-a", "-K", "-m", "-w", "-V", "-z", "-u", "joe", "-f", "=x"}),
            "=x");
  const StartupFlags& f = startup_flags;
  // The switch is counted, not just noted: -a given twice makes 2.
  EXPECT_EQ(f.arrow_cursor, 2);
  // -K alone turns on both the keypad and the softkeys.
  EXPECT_EQ(f.keypad, 1);
  EXPECT_EQ(f.softkeys, 1);
  // -m and -w work the other way round from the rest: giving them sets their flags to 0.
  EXPECT_EQ(f.menu_shown, 0);
  EXPECT_EQ(f.warnings, 0);
  EXPECT_EQ(f.voyeur, 1);
  EXPECT_EQ(f.zero_exit, 1);
  EXPECT_EQ(f.user_override, "joe");
  EXPECT_EQ(f.send_only, 0);
}

TEST_F(ParseArguments, AddressesMeanSendOnlyAndClearZero) {
  parse({"winorv", "-z", "-s", "hello", "ann@x", "bob@y"});
  EXPECT_EQ(startup_flags.address_list, "ann@x bob@y");
  EXPECT_EQ(startup_flags.send_only, 2);
  // -z was given, but addresses on the line win over it.
  EXPECT_EQ(startup_flags.zero_exit, 0);
  EXPECT_EQ(startup_flags.batch_subject, "hello");
}

TEST_F(ParseArguments, DebugLevelOnlyWarns) {
  // The 5 is taken as the argument of -d, yet the level stays 0 and the program goes on after the
  // warning.
  parse({"winorv", "-d", "5"});
  EXPECT_EQ(startup_flags.debug_level, 0);
  EXPECT_EQ(port.take(), "Warning: system created without debugging enabled - request ignored\n");
}

TEST_F(ParseArguments, FatalCombinationsEndTheProgram) {
  // The empty pattern matches whatever is printed, so only the exit code counts.
  EXPECT_EXIT(parse({"winorv", "-s", "subject"}), ::testing::ExitedWithCode(1), "");
  // Check mode does not count addresses, so a subject has no one to go to.
  EXPECT_EXIT(parse({"winorv", "-c", "-s", "subject", "ann"}), ::testing::ExitedWithCode(1), "");
  std::vector<std::string> many{"winorv"};
  // Ten addresses of 20 characters, twenty of 21 and the 29 blanks between them make 649, well
  // past the 256 that are accepted.
  for (int i = 0; i < 30; ++i) many.push_back("someone" + std::to_string(i) + "@example.org");
  EXPECT_EXIT(parse(many), ::testing::ExitedWithCode(1), "");
  // Asking for help or the version ends with code 1 as well, the same as an unknown option.
  EXPECT_EXIT(parse({"winorv", "-h"}), ::testing::ExitedWithCode(1), "");
  EXPECT_EXIT(parse({"winorv", "-v"}), ::testing::ExitedWithCode(1), "");
  EXPECT_EXIT(parse({"winorv", "-x"}), ::testing::ExitedWithCode(1), "");
}

// The limit includes its last value, and the blank that joins two addresses counts towards it.
TEST_F(ParseArguments, AddressesUpTo256CharactersAreKept) {
  std::string a(127, 'a'), b(128, 'b');  // 127 + 1 + 128 = 256
  parse({"winorv", a, b});
  EXPECT_EQ(startup_flags.address_list.size(), 256u);
}

TEST(UsageAndVersion, TextsAsPrinted) {
  TextScreen screen;
  RecordingPort port{screen, PortOutput::screen_and_standard_output};
  // No port is passed in: the text goes to the one set up above, which therefore has to exist
  // first.
  print_usage();
  std::string usage = port.take();
  // The heading is 44 characters and three line ends.
  EXPECT_EQ(usage.substr(0, 47), "\nPossible Starting Arguments for ORV program:\n\n");
  EXPECT_NE(usage.find("\t -K \t\tKeypad&softkeys - enable use of softkeys + \"-k\"\n"),
            std::string::npos);
  // Searched as one piece, so the order of these lines is fixed along with their wording.
  EXPECT_NE(
      usage.find("\t -sx\t\tSubject 'x' - for batchmailing\n"
                 "\t -ux\t\tUser 'x' - start as user 'x' of the profile, without the login box\n"
                 "\t -V \t\t"),
      std::string::npos);
  EXPECT_TRUE(usage.ends_with("\t -z \t\tZero - don't enter ORV if no mail is pending\n\n\n"));
  print_version();
  std::string version = port.take();
  EXPECT_NE(version.find("\tOrv IBM-PC Windows v1 PL2, of May 16 1993\n\tWith TARVO support\n"),
            std::string::npos);
  EXPECT_NE(version.find("\tConfigured for 63 User-aliases and 7 System-aliases\n\n\n"),
            std::string::npos);
}

}  // namespace
}  // namespace orv
