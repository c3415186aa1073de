#include "reader/core/help_screens.h"

#include <gtest/gtest.h>

#include "reader/screen/keys.h"
#include "tests/reader/core/screen_fixture.h"

namespace orv {
namespace {

using C = HelpContext;

TEST(KeyHelpText, EachContextFromATable) {
  const std::string unknown = "Unknown command.  Use '?' for a list of commands.";
  struct Row {
    int key;
    const char* index;
    const char* pager;
  } rows[] = {
      {ctrl('D'), "^D = Mark for deletion all messages with the specified pattern.", nullptr},
      {'\r', "<return> = Display the current message.",
       "<return> = Display current message, or (builtin pager only) scroll forward."},
      {'\n', "<return> = Display the current message.",
       "<return> = Display current message, or (builtin pager only) scroll forward."},
      {ctrl('L'), "^L = Rewrite the screen.", nullptr},
      {ctrl('Q'), "Exit the mail system quickly.", nullptr},
      {-1, "Exit the mail system quickly.", nullptr},
      {ctrl('T'), "^T = Tag all messages with the specified pattern.", nullptr},
      {' ', "<space> = Display the current message.",
       "<space> = Display next screen of current message (or first screen of next)."},
      {'!', "! = Escape to the Unix shell of your choice, or just to enter commands.", "="},
      {'$', "$ = Force resynchronization of the current folder. This will purge deleted mail.",
       nullptr},
      {'%', "% = Debug - display the computed return address of the current message.", "="},
      {'=', "'=' = Go to the first message in the current folder.", nullptr},
      {'C', "C = Copy current message or tagged messages to specified file.", "="},
      {'Q', "Q = Quick quit the mailer, save read, leave unread, delete deleted.", nullptr},
      {'i', nullptr, "i = Return to the index."},
      {'n', "n = Display the current message, then move current to next messge.",
       "n = Display the next message."},
      {'q', "q = Quit the mailer, asking about deletion, saving, etc.",
       "q = Quit the pager and return to the index."},
      {'o', "o = Go to the options submenu.", nullptr},
      {'|', "| = Pipe the current message or tagged messages to the command specified.", "="},
      {ctrl('N'), "^N = Go to the first message of the next thread (sorted by thread).", nullptr},
      {'v', "v = Collapse the current thread to its first message, or expand it.", nullptr},
      {'5', "<number> = Make specified number the current message.", nullptr},
      {'0', "<number> = Make specified number the current message.", nullptr},
      {'w', nullptr, nullptr},
      {'Z', "Z = Fetch new mail from your POP server.", nullptr},  // works, so not unknown
  };
  for (const Row& row : rows) {
    std::string index = row.index ? row.index : unknown;
    std::string pager = row.pager == nullptr                 ? unknown
                        : std::string_view(row.pager) == "=" ? index
                                                             : row.pager;
    EXPECT_EQ(key_help_text(C::index, row.key), index) << row.key;
    EXPECT_EQ(key_help_text(C::pager, row.key), pager) << row.key;
  }
}

class HelpScreens : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    ::setenv("ORV", dir.path().c_str(), 1);
  }
  void help_file(int number, const std::string& text) {
    orv_test::write_file(dir.file("orv-help." + std::to_string(number)), text);
  }
};

TEST_F(HelpScreens, IndexKeyHelpShowsEachKeyUntilTheDot) {
  terminal.type("d5.");
  EXPECT_EQ(key_help(C::index), 0);
  ASSERT_EQ(terminal.screens.size(), 3u);
  // The first screen: the title and instruction, the prompt two rows above the bottom.
  std::string first = terminal.screens[0];
  EXPECT_NE(first.find("ORV Help System"), std::string::npos);
  EXPECT_EQ(terminal.row(reader.screen.lines - 3), "Help for key:");
  EXPECT_NE(terminal.screens[1].find("d = Mark the current message for future deletion."),
            std::string::npos);
  EXPECT_NE(terminal.screens[2].find("<number> = Make specified number the current message."),
            std::string::npos);
}

TEST_F(HelpScreens, PagerPromptRowAndTheUnknownI) {
  terminal.type("i.");
  key_help(C::pager);
  EXPECT_EQ(terminal.row(reader.screen.lines - 4), "Help for key:");
  EXPECT_NE(terminal.screens[1].find("i = Return to the index."), std::string::npos);
  terminal.screens.clear();
  terminal.type("i.");
  key_help(C::index);
  EXPECT_NE(terminal.screens[1].find("Unknown command.  Use '?' for a list of commands."),
            std::string::npos);
}

TEST_F(HelpScreens, QuestionMarkShowsTheContextsFileAndEnds) {
  help_file(0, "index help page\n");
  help_file(3, "pager help page\n");
  terminal.type("? ");
  EXPECT_EQ(key_help(C::index), 1);
  EXPECT_NE(terminal.screens.back().find("index help page"), std::string::npos);
  EXPECT_NE(terminal.screens.back().find("Press any key to return."), std::string::npos);
  terminal.type("? ");
  EXPECT_EQ(key_help(C::pager), 1);
  EXPECT_NE(terminal.screens.back().find("pager help page"), std::string::npos);
}

TEST_F(HelpScreens, MissingFileEndsAsIfShown) {
  terminal.type("?");
  EXPECT_EQ(key_help(C::index), 1);
  EXPECT_EQ(reader.screen.error_text, "Couldn't open file " + dir.path() + "/orv-help.0.");
}

TEST_F(HelpScreens, PagesAFileAndQStops) {
  std::string text;
  for (int i = 1; i <= 30; ++i) text += "line " + std::to_string(i) + "\n";
  help_file(1, text);
  terminal.type("q");
  EXPECT_TRUE(show_help_file(reader.screen, HELP_OPTIONS));
  ASSERT_EQ(terminal.screens.size(), 1u);  // the page prompt only: q stopped it
  const std::string& page = terminal.screens[0];
  EXPECT_NE(page.find("line 23\n"), std::string::npos);
  EXPECT_EQ(page.find("line 24\n"), std::string::npos);
  EXPECT_NE(page.find("Press <space> to continue, 'q' to return."), std::string::npos);
}

TEST_F(HelpScreens, APageOfExactlyTheScreenShowsNoPagePrompt) {
  std::string text;
  for (int i = 1; i <= reader.screen.lines - 3; ++i) text += "short " + std::to_string(i) + "\n";
  help_file(2, text);
  terminal.type(" ");
  EXPECT_TRUE(show_help_file(reader.screen, HELP_ALIASES));
  ASSERT_EQ(terminal.screens.size(), 1u);
  EXPECT_EQ(terminal.screens[0].find("Press <space>"), std::string::npos);
  EXPECT_NE(terminal.screens[0].find("Press any key to return."), std::string::npos);
}

TEST_F(HelpScreens, LongLinesCountTheRowsTheyFill) {
  std::string text;
  for (int i = 1; i <= 13; ++i) text += std::string(100, 'x') + "\n";  // two rows each
  help_file(2, text);
  terminal.type(" q");
  show_help_file(reader.screen, HELP_ALIASES);
  EXPECT_NE(terminal.screens[0].find("Press <space> to continue"), std::string::npos);
}

TEST_F(HelpScreens, ShippedHelpFilesOpen) {
  ::setenv("ORV", (orv_test::source_dir() + "/resources/winorv/package").c_str(), 1);
  for (int number : {HELP_INDEX, HELP_OPTIONS, HELP_ALIASES, HELP_PAGER}) {
    terminal.keys.assign(5, ' ');
    reader.screen.clear_error();
    EXPECT_TRUE(show_help_file(reader.screen, number)) << number;
    EXPECT_EQ(reader.screen.error_text, "") << number;
  }
}

}  // namespace
}  // namespace orv
