/*
 * Plays whole key sequences into the alias menu and checks the text file it writes, the messages
 * it shows and how often it has the database rebuilt. The fixture puts a small script in the place
 * of the builder, which logs a line and then hands over to the real one, so the database is really
 * built and lookups can confirm the result. Screens pile up over several menu calls in one test,
 * and are cleared where an earlier message could satisfy a later check.
 */
#include "reader/compose/alias_menu.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "reader/compose/aliasdb.h"
#include "reader/config/options.h"
#include "reader/core/reader.h"
#include "tests/reader/core/screen_fixture.h"

namespace orv {
namespace {

// $E of the test: bin/newalias records each run, then runs the real builder.
class AliasMenu : public ScreenFixture {
 protected:
  // The base fixture has to be set up first, since the script is written into its directory and
  // the reader's ORV variable is pointed at the package here.
  void SetUp() override {
    ScreenFixture::SetUp();
    package = dir.path() + "/package";
    std::filesystem::create_directories(package + "/bin");
    orv_test::write_file(package + "/bin/newalias", "#!/bin/sh\necho \"$@\" >> " + dir.path() +
                                                        "/builder-runs\nexec " +
                                                        orv_test::bin_dir() + "/newalias \"$@\"\n");
    ::chmod((package + "/bin/newalias").c_str(), 0755);
    reader.environment.variables["ORV"] = package;
    reload_alias_database(reader.aliases);
  }
  void TearDown() override {
    reload_alias_database(reader.aliases);
    ScreenFixture::TearDown();
  }
  // The alias text whatever line end the platform's text mode writes.
  std::string aliastxt() const {
    std::string text = orv_test::read_file(dir.path() + "/aliastxt");
    std::erase(text, '\r');
    return text;
  }
  // The script adds one line for each run, so the newlines are the number of runs; without a run
  // the count is 0.
  int builder_runs() const {
    std::string log = orv_test::read_file(dir.path() + "/builder-runs");
    return int(std::count(log.begin(), log.end(), '\n'));
  }
  // Looks through all captured screens, not just the last, so a message that was overwritten later
  // still counts.
  bool shown(std::string_view text) const {
    for (const std::string& s : terminal.screens)
      if (s.find(text) != std::string::npos) return true;
    return false;
  }
  int menu(std::string_view keys) {
    terminal.type(keys);
    return alias_menu(reader);
  }

  std::string package;
};

TEST_F(AliasMenu, MakingAnAliasWithTheNameAsFullName) {
  // The empty second answer takes "bob" as the full name as well; "y" accepts the alias.
  menu("mbob\r\rhost!bob\ry");
  EXPECT_EQ(aliastxt(), "bob = bob = host!bob\n");
  EXPECT_TRUE(shown("bob (bob) = host!bob"));
  EXPECT_TRUE(shown("Accept new alias? (y/n) y"));
}

TEST_F(AliasMenu, TwoAliasesAreInstalledOnceOnLeavingAndPWarnsBefore) {
  // The first alias is accepted with a plain Return, the second with "y". "pbob" comes before
  // anything is installed and so draws the warning; the single rebuild happens on "q".
  menu(
      "mbob\rBob B\rbob@x.example\r\r"
      "mann\r\rann@x.example\ry"
      "pbob\r"
      "q");
  EXPECT_EQ(aliastxt(), "bob = Bob B = bob@x.example\nann = ann = ann@x.example\n");
  EXPECT_EQ(builder_runs(), 1);
  EXPECT_TRUE(shown("Warning: new aliases not installed yet!"));
  EXPECT_EQ(reader.screen.error_text, "Aliases updated successfully.");
  EXPECT_EQ(get_alias_address(reader, "bob", true).value_or(""), "bob@x.example (Bob B)");
}

TEST_F(AliasMenu, RefusalsFromATable) {
  orv_test::write_file(dir.path() + "/aliastxt", "team = anne, bob\nbob = Bob = bob@x.example\n");
  // The real builder is called directly and not through the logging script, so the run count at
  // the end of the test must still be 0.
  ASSERT_EQ(std::system((orv_test::bin_dir() + "/newalias -h " + dir.path()).c_str()), 0);
  struct Row {
    const char* keys;
    const char* message;
  } rows[] = {
      {"mbob smith\r", "Bad character(s) in alias name bob smith."},
      {"mbob\r", "Already an alias for bob@x.example (Bob)."},
      {"mteam\r", "Already a group with name  anne,bob."},
      {"mnew\r\r\r", "No address specified!"},
      {"snowhere\r", "Couldn't expand system nowhere."},
      {"pnobody\r", "Not found."},
      {"dnobody\r", "No alias for nobody."},
      {"w", "Invalid input!"},
      {"aname\r", "No message to alias to!"},
  };
  for (const Row& row : rows) {
    // A message left on a screen by the previous row could otherwise make this one pass.
    terminal.screens.clear();
    menu(std::string(row.keys) + "q");
    // Some refusals are drawn on the screen and others are set as the error text, so either place
    // will do.
    EXPECT_TRUE(shown(row.message) || reader.screen.error_text == row.message) << row.keys;
  }
  terminal.screens.clear();
  menu("pteam\rpbob\rq");
  EXPECT_TRUE(shown("Group alias: anne,bob"));
  EXPECT_TRUE(shown("Aliased address: bob@x.example (Bob)"));
  EXPECT_EQ(builder_runs(), 0);
}

TEST_F(AliasMenu, DeletingKeepsLongerNamesAndRebuilds) {
  // "bobby" and the comment line both contain the name being deleted; a match on less than the
  // whole alias name would lose them.
  orv_test::write_file(dir.path() + "/aliastxt",
                       "bob = Bob = bob@x.example\nbobby = Bobby = bobby@x.example\n"
                       "# bob = a comment stays\n");
  ASSERT_EQ(std::system((orv_test::bin_dir() + "/newalias -h " + dir.path()).c_str()), 0);
  menu("dbob\ryq");
  EXPECT_EQ(aliastxt(), "bobby = Bobby = bobby@x.example\n# bob = a comment stays\n");
  EXPECT_EQ(builder_runs(), 1);
  EXPECT_FALSE(get_alias_address(reader, "bob", true).has_value());
  EXPECT_TRUE(get_alias_address(reader, "bobby", true).has_value());
  // No working copy of the text file may remain after the deletion.
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/aliastxt.t"));
}

TEST_F(AliasMenu, AliasingTheCurrentMessageSuggestsItsSenderName) {
  open(write_folder("box", make_message(1) + make_message(2)));
  reader.folder.current = 2;
  // The first Return ends the alias name, the second takes the suggested full name. The address is
  // not asked for; it comes from message 2.
  menu("asender\r\ry");
  EXPECT_TRUE(shown("Enter full name for sender: Sender 2"));
  EXPECT_EQ(aliastxt(), "sender = Sender 2 = sender2@example.com\n");
}

TEST_F(AliasMenu, YesNoTakesTheDefaultOnReturnAndIgnoresOtherKeys) {
  terminal.type("\r");
  EXPECT_EQ(ask_yes_no(reader.screen, "Sure? ", 'y'), 'y');
  // The first three keys are skipped, and the capital N comes back as a small 'n'.
  terminal.type("abcN");
  EXPECT_EQ(ask_yes_no(reader.screen, "Sure? ", 'y'), 'n');
  terminal.type("\x1b");
  EXPECT_EQ(ask_yes_no(reader.screen, "Sure? ", 'y'), 27);
  EXPECT_EQ(ask_yes_no(reader.screen, "Sure? ", 'y'), 'q');  // input ended
  EXPECT_EQ(terminal.row(reader.screen.lines - 3).substr(size_t(reader.screen.columns - 11)),
            "Sure? No.");
}

TEST_F(AliasMenu, HelpExplainsKeysAndEndsOnTheDot) {
  reader.options.menu = 1;
  // "?" opens the help, "d" is the key explained, the dot ends the help and "q" leaves the menu.
  menu("?d.q");
  EXPECT_TRUE(shown("d = Delete a user alias from alias database."));
  EXPECT_TRUE(shown("Alias commands"));
  EXPECT_TRUE(shown("Key you want help for:"));
  terminal.screens.clear();
  menu("?z.q");
  EXPECT_TRUE(shown("That key isn't used in this section."));
}

}  // namespace
}  // namespace orv
