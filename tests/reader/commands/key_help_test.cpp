/*
 * Checks the help given for single keys, first as plain text from key_help_text and then through
 * the interactive key_help screen. Both take a context, since the same key can mean different
 * things in the index and in the pager. The interactive tests queue keys in the terminal, run the
 * help until it ends, and then look at the captured screens and the returned HelpEnd. That value
 * tells whether a dot or a help file ended it.
 */
#include "reader/commands/key_help.h"

#include <gtest/gtest.h>

#include "reader/core/help_screens.h"
#include "reader/core/reader.h"
#include "reader/screen/key_names.h"
#include "tests/reader/core/help_file_fixture.h"

namespace orv {
namespace {

using C = HelpContext;

// In a row, a null pointer stands for the unknown-command text, and "=" in the pager column for
// the same text as the index. So '!' expects its index text in both contexts, while '$' is known
// in the index and unknown in the pager. '0' gets the number help although it has no row in the
// index command table.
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
    // The null test must come first, because a string_view cannot be built from a null pointer.
    // The view is there to compare characters; == on the bare pointers would compare addresses.
    std::string pager = row.pager == nullptr                 ? unknown
                        : std::string_view(row.pager) == "=" ? index
                                                             : row.pager;
    EXPECT_EQ(key_help_text(C::index, row.key), index) << row.key;
    EXPECT_EQ(key_help_text(C::pager, row.key), pager) << row.key;
  }
}

// Kept apart from the KeyHelpText suite because GoogleTest does not allow TEST and TEST_F in one
// suite.
class KeyHelp : public HelpFileFixture {};

// Three keys give three screens: screen 0 is captured before any answer, screen 1 shows the help
// for 'd' and screen 2 the help for '5'. The dot ends the loop without adding a screen.
TEST_F(KeyHelp, IndexKeyHelpShowsEachKeyUntilTheDot) {
  terminal.type("d5.");
  EXPECT_EQ(key_help(reader, C::index), HelpEnd::dot);
  // An ASSERT, since the checks below index up to screen 2.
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

// The pager's prompt sits one row higher than the index's, at lines - 4. The same key is then
// tried in both contexts: 'i' is explained in the pager and unknown in the index.
TEST_F(KeyHelp, PagerPromptRowAndTheUnknownI) {
  terminal.type("i.");
  key_help(reader, C::pager);
  EXPECT_EQ(terminal.row(reader.screen.lines - 4), "Help for key:");
  EXPECT_NE(terminal.screens[1].find("i = Return to the index."), std::string::npos);
  // Without this, index 1 below would still be the pager's screen.
  terminal.screens.clear();
  terminal.type("i.");
  key_help(reader, C::index);
  EXPECT_NE(terminal.screens[1].find("Unknown command.  Use '?' for a list of commands."),
            std::string::npos);
}

// The index reads help file 0 and the pager file 3. The space dismisses the page, and no dot is
// queued because '?' ends the key help by itself.
TEST_F(KeyHelp, QuestionMarkShowsTheContextsFileAndEnds) {
  help_file(0, "index help page\n");
  help_file(3, "pager help page\n");
  terminal.type("? ");
  EXPECT_EQ(key_help(reader, C::index), HelpEnd::help_file);
  EXPECT_NE(terminal.screens.back().find("index help page"), std::string::npos);
  EXPECT_NE(terminal.screens.back().find("Press any key to return."), std::string::npos);
  terminal.type("? ");
  EXPECT_EQ(key_help(reader, C::pager), HelpEnd::help_file);
  // back() picks the newest screen, so the ones from the index run can stay in the list.
  EXPECT_NE(terminal.screens.back().find("pager help page"), std::string::npos);
}

// No help file is written here, and no key is queued after '?', since there is no page to dismiss.
// The result is the same as for a shown file, so only the error text tells a caller that it was
// missing.
TEST_F(KeyHelp, MissingFileEndsAsIfShown) {
  terminal.type("?");
  EXPECT_EQ(key_help(reader, C::index), HelpEnd::help_file);
  // The file name ends at the 0; the last dot closes the sentence.
  EXPECT_EQ(reader.screen.error_text, "Couldn't open file " + dir.path() + "/orv-help.0.");
}

}  // namespace
}  // namespace orv
