/*
 * Drives the pager from a scripted terminal: keys are queued first, the call under test consumes
 * them, and the checks then read the captured screens, the error text and the message status bits.
 * The fixture's reader and terminal carry over from step to step, so old keys and screens are
 * cleared before a step that looks at screens by index. pager_command is checked by its result as
 * well, which here is either the key that left its prompt or 0.
 */
#include "reader/commands/pager_commands.h"

#include <gtest/gtest.h>

#include "reader/config/options.h"
#include "reader/core/pager.h"
#include "reader/core/reader.h"
#include "tests/reader/core/screen_fixture.h"

namespace orv {
namespace {

class PagerCommands : public ScreenFixture {
 protected:
  // Shows message n with the keys queued; returns what show_message returned.
  int show(int n, std::string_view keys) {
    // Leftover keys would be read ahead of the new ones, and old screens would shift the
    // numbering, so screens[0] is the first screen of this call.
    terminal.keys.clear();
    terminal.screens.clear();
    terminal.type(keys);
    reader.folder.current = n;
    return show_message(reader, n);
  }
  static bool has(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
  }
};

TEST_F(PagerCommands, FullHeaderWithHThenWeededAgain) {
  open(write_folder("f", make_message(1, 2) + make_message(2, 2)));
  reader.folder.current = 1;
  terminal.type("hi");
  pager_loop(reader, true);
  // One screen is the weeded view drawn on entry, the other the full header drawn after 'h'.
  ASSERT_EQ(terminal.screens.size(), 2u);
  EXPECT_FALSE(has(terminal.screens[0], "From: Sender 1"));
  EXPECT_TRUE(has(terminal.screens[1], "From: Sender 1"));
  show(1, "i");
  EXPECT_FALSE(has(terminal.screens[0], "From: Sender 1"));
}

TEST_F(PagerCommands, CommandsAtThePrompt) {
  open(write_folder("f", make_folder(3)));
  reader.folder.current = 1;
  terminal.keys.clear();
  terminal.type("i");
  EXPECT_EQ(pager_command(reader, 't'), 'i');
  EXPECT_TRUE(reader.folder.message(1)->status & TAGGED);
  EXPECT_TRUE(terminal.row(24).starts_with("Message tagged. Command ('i' to return to index):"))
      << terminal.row(24);
  // The same command toggles: this second 't' clears the tag the first one set.
  terminal.type("i");
  EXPECT_EQ(pager_command(reader, 't'), 'i');
  EXPECT_EQ(reader.screen.error_text, "Message untagged.");

  // With resolve off the pointer stays on message 1, so 'u' below acts on the message 'd' has just
  // marked.
  reader.options.resolve = 0;
  terminal.type("i");
  EXPECT_EQ(pager_command(reader, 'd'), 'i');
  EXPECT_TRUE(reader.folder.message(1)->status & DELETED);
  EXPECT_EQ(reader.screen.error_text, "Message marked for deletion.");
  terminal.type("i");
  EXPECT_EQ(pager_command(reader, 'u'), 'i');
  EXPECT_EQ(reader.screen.error_text, "Message undeleted.");
  terminal.type("i");
  EXPECT_EQ(pager_command(reader, '<'), 'i');
  EXPECT_EQ(reader.screen.error_text, "Can't scan for calendar entries!");
  terminal.type("i");
  EXPECT_EQ(pager_command(reader, 'm'),
            'i');  // the To dialog, cancelled by this front end: nothing more happens
  EXPECT_EQ(reader.screen.error_text, "");
  EXPECT_EQ(terminal.row(reader.screen.lines - 4), std::string(77, '-'));
  EXPECT_EQ(terminal.row(reader.screen.lines - 3),
            "Command: Mail message                        (Use 'i' to return to index.)");

  // Resolve moves on to the next undeleted message and shows it.
  reader.options.resolve = 1;
  reader.folder.message(2)->status |= DELETED;
  terminal.keys.clear();
  terminal.screens.clear();
  terminal.type("i");
  EXPECT_EQ(pager_command(reader, 'd'), 0);
  EXPECT_EQ(reader.folder.current, 3);
  EXPECT_TRUE(has(terminal.screens.at(0), "Subject: Subject 3"));
  // No next message: back to the index.
  EXPECT_EQ(pager_command(reader, 'j'), 0);
  EXPECT_EQ(reader.folder.current, 3);
  terminal.type("i");
  EXPECT_EQ(pager_command(reader, 'K'), 0);
  EXPECT_EQ(reader.folder.current, 2);
  EXPECT_EQ(pager_command(reader, 'q'), 0);
  // The escape byte is passed as the command, and "[A", the rest of the up-arrow sequence, has to
  // be waiting in the queue.
  terminal.type("[Ai");
  EXPECT_EQ(pager_command(reader, 27), 0);  // up: message 1 is deleted, so back to the index
  EXPECT_EQ(reader.folder.current, 2);
}

}  // namespace
}  // namespace orv
