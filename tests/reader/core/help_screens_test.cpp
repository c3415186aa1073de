/*
 * Drives the help pager with queued keys and looks at the screens it left. The terminal keeps one
 * screen for each key read, so the number of screens tells how often the pager stopped, and their
 * text tells which prompt it stopped at. Files are written to the scratch package directory,
 * except in the last test, which opens the shipped ones.
 */
#include "reader/core/help_screens.h"

#include <gtest/gtest.h>

#include "tests/reader/core/help_file_fixture.h"

namespace orv {
namespace {

class HelpScreens : public HelpFileFixture {};

TEST_F(HelpScreens, PagesAFileAndQStops) {
  std::string text;
  for (int i = 1; i <= 30; ++i) text += "line " + std::to_string(i) + "\n";
  help_file(1, text);
  terminal.type("q");
  // Only one key is queued, so a pager that went on after the "q" would find no key for a second
  // prompt.
  EXPECT_TRUE(show_help_file(reader, HELP_OPTIONS));
  ASSERT_EQ(terminal.screens.size(), 1u);  // the page prompt only: q stopped it
  const std::string& page = terminal.screens[0];
  EXPECT_NE(page.find("line 23\n"), std::string::npos);
  EXPECT_EQ(page.find("line 24\n"), std::string::npos);
  EXPECT_NE(page.find("Press <space> to continue, 'q' to return."), std::string::npos);
}

TEST_F(HelpScreens, APageOfExactlyTheScreenShowsNoPagePrompt) {
  std::string text;
  // The text is sized from the screen, three rows short of its height, so it ends before a page
  // prompt is due. The single blank typed below therefore answers the closing prompt.
  for (int i = 1; i <= reader.screen.lines - 3; ++i) text += "short " + std::to_string(i) + "\n";
  help_file(2, text);
  terminal.type(" ");
  EXPECT_TRUE(show_help_file(reader, HELP_ALIASES));
  ASSERT_EQ(terminal.screens.size(), 1u);
  EXPECT_EQ(terminal.screens[0].find("Press <space>"), std::string::npos);
  EXPECT_NE(terminal.screens[0].find("Press any key to return."), std::string::npos);
}

TEST_F(HelpScreens, LongLinesCountTheRowsTheyFill) {
  std::string text;
  // Thirteen lines would fit on one page, since the first test gets 23 on it. Counted as rows they
  // make 26, which is why a page prompt must appear.
  for (int i = 1; i <= 13; ++i) text += std::string(100, 'x') + "\n";  // two rows each
  help_file(2, text);
  terminal.type(" q");
  show_help_file(reader, HELP_ALIASES);
  EXPECT_NE(terminal.screens[0].find("Press <space> to continue"), std::string::npos);
}

TEST_F(HelpScreens, ShippedHelpFilesOpen) {
  reader.environment.variables["ORV"] = orv_test::source_dir() + "/resources/winorv/package";
  for (int number : {HELP_INDEX, HELP_OPTIONS, HELP_ALIASES, HELP_PAGER}) {
    // The queue is refilled for each file, so the blanks left over from a short file do not add up
    // and a longer one does not run out. The error text is cleared as well, so that a failure is
    // charged to the right file.
    terminal.keys.assign(5, ' ');
    reader.screen.clear_error();
    EXPECT_TRUE(show_help_file(reader, number)) << number;
    EXPECT_EQ(reader.screen.error_text, "") << number;
  }
}

}  // namespace
}  // namespace orv
