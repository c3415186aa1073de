/*
 * Feeds key strings to dispatch_command on small mail folders and checks what each one leaves
 * behind: the current message, the error text, the status bits, the recorded screen hooks and the
 * captured screens. The first character of a string goes straight to the dispatcher, and the
 * others wait in the terminal queue for whatever prompt or pager the command opens. A test must
 * open a folder before it runs a key, and changes to the reader last until the test ends. Two
 * derived fixtures start from a limited display and from a folder sorted by thread.
 */
#include "reader/commands/dispatch.h"

#include <gtest/gtest.h>

#include <fstream>

#include "reader/commands/command_table.h"
#include "reader/core/index_screen.h"
#include "reader/core/reader.h"
#include "reader/core/sort.h"
#include "reader/core/thread_view.h"
#include "reader/screen/key_names.h"
#include "tests/reader/core/screen_fixture.h"

namespace orv {
namespace {

// Base of the suites here. The screen fixture supplies the reader, the queued terminal, the
// temporary directory and the hook record, and this class adds the steps for opening a folder and
// pressing keys.
class Dispatch : public ScreenFixture {
 protected:
  // Messages are numbered from 1 to count. The ASSERT returns only from this helper, so a caller
  // carries on even when the folder did not open as expected.
  void open_messages(int count) {
    path = write_folder("folder", make_folder(count));
    open(path);
    ASSERT_EQ(reader.folder.message_count, count);
  }
  uint16_t status(int n) { return reader.folder.message(n)->status; }
  // Dispatches the first key; the rest are what the command reads.
  void run(std::string_view keys) {
    // Keys that the previous command left unread would otherwise be taken as answers by this one.
    terminal.keys.clear();
    // A one-character string queues nothing, so the command must finish without reading a key. An
    // empty string is not allowed: substr(1) would throw.
    terminal.type(keys.substr(1));
    // The cast keeps a character above 0x7F from turning into a negative key where char is signed;
    // -1 in particular has its own row in the index command table.
    dispatch_command(reader, static_cast<unsigned char>(keys[0]));
  }
  // The file behind the open folder. Tests append to it to simulate mail arriving, and look for
  // its name on the '@' screen.
  std::string path;
};

// One key sequence on a folder of five messages. The keys are a std::string rather than a C string
// because some sequences contain a NUL.
struct MoveCase {
  const char* name;
  std::vector<int> deleted;  // messages marked deleted first
  int current;
  std::string keys;
  int expected_current;
  const char* expected_error;
};

// The lower-case moves pass over deleted messages and the capitals do not: with 4 and 5 deleted,
// 'j' from 3 refuses while 'J' goes to 4. The delete key also skips, so with 3 deleted, 'd' on 2
// lands on 4, but 'u' on 2 stops at 3 even if that is deleted. Rows that hold a NUL pass an
// explicit length, since the string would otherwise end before it.
const MoveCase move_cases[] = {
    {"j next", {}, 1, "j", 2, ""},
    {"j skips deleted", {2, 3}, 1, "j", 4, ""},
    {"j none below", {4, 5}, 3, "j", 3, "No more undeleted messages below."},
    {"J takes deleted", {4, 5}, 3, "J", 4, ""},
    {"J at the end", {}, 5, "J", 5, "No more messages below."},
    {"k none above", {1}, 2, "k", 2, "No more undeleted messages above."},
    {"K at the start", {}, 1, "K", 1, "No more messages above."},
    {"k skips deleted", {3}, 4, "k", 2, ""},
    {"= first", {}, 4, "=", 1, ""},
    {"* last", {}, 2, "*", 5, ""},
    {"d moves on", {}, 2, "d", 3, ""},
    {"d on the last stays", {}, 5, "d", 5, ""},
    {"d skips deleted below", {3}, 2, "d", 4, ""},
    {"u moves to the next even if deleted", {2, 3}, 2, "u", 3, ""},
    {"number prompt", {}, 1, "3\r", 3, ""},
    {"number prompt two digits", {}, 1, "1\r", 1, ""},
    {"number too large", {}, 2, "9\r", 2, "Not that many messages."},
    {"number prompt aborted keeps current", {}, 2, std::string("4\0", 2), 2, ""},
    {"escape up arrow is k", {}, 3, "\033[A", 2, ""},
    {"escape O form down is j", {}, 3, "\033OB", 4, ""},
    {"escape H is =", {}, 3, "\033[H", 1, ""},
    {"escape E is *", {}, 3, "\033[E", 5, ""},
    {"escape with a digit starts the prompt", {}, 1, "\033[4\r", 4, ""},
    {"escape x is unknown", {}, 3, "\033x", 3, "Unknown command. Use '?' for help."},
    {"escape alone is nothing and waits for no key", {}, 3, "\033", 3, ""},
    {"unknown key", {}, 3, "~", 3, "Unknown command. Use '?' for help."},
    {"+ on the only page", {}, 3, "+", 3, "Already on last page."},
    {"- on the first page", {}, 3, "-", 3, "Already on first page."},
    {"calendar", {}, 3, "<", 3, "Sorry. Calendar function disabled."},
    {"folder editing", {}, 3, "e", 3, "Folder editing isn't configured in this version of ORV."},
    {"redraw", {}, 3, "\014", 3, ""},
    {"nothing", {}, 3, std::string(1, '\0'), 3, ""},
};

// All rows share one reader, so the loop puts back the deleted marks and the current message
// itself. It leaves the error text alone: a row that expects "" after a refusal also shows that
// the old message was cleared by the next command.
TEST_F(Dispatch, MovesAndRefusals) {
  open_messages(5);
  for (const MoveCase& c : move_cases) {
    SCOPED_TRACE(c.name);
    // The 'd' rows leave marks behind, and a mark left on message 3 would change where a later 'j'
    // or 'k' stops.
    for (int n = 1; n <= 5; ++n) reader.folder.message(n)->status &= ~DELETED;
    for (int n : c.deleted) reader.folder.message(n)->status |= DELETED;
    reader.folder.current = c.current;
    run(c.keys);
    EXPECT_EQ(reader.folder.current, c.expected_current);
    EXPECT_EQ(reader.screen.error_text, c.expected_error);
  }
}

TEST_F(Dispatch, EscapeWithAnUnknownLetterIsEchoedOnThePromptRow) {
  open_messages(2);
  run("\033x");
  // The first nine columns of the row are skipped, and the comparison runs to the end of the row,
  // so nothing may follow the echoed pair.
  EXPECT_EQ(terminal.row(reader.screen.lines - 3).substr(9), "?x");  // ESC shows as '?'
}

// The same escape sequence is tried with the option off and then on. Off, ESC i is refused and the
// current message stays at 2, which is why the second try ends on 3.
TEST_F(Dispatch, KeypadLettersNeedTheKeypadOption) {
  open_messages(5);
  reader.folder.current = 2;
  run("\033i");
  EXPECT_EQ(reader.screen.error_text, "Unknown command. Use '?' for help.");
  reader.startup_flags.keypad = 1;
  run("\033i");
  EXPECT_EQ(reader.folder.current, 3);
  run("\033V");  // '-' : already on the first page
  EXPECT_EQ(reader.screen.error_text, "Already on first page.");
}

TEST_F(Dispatch, DeleteTagAndToggleFlags) {
  open_messages(3);
  reader.folder.current = 1;
  // With resolve off, 'd' does not move on to the next message, so each key that follows acts on
  // message 1 again.
  reader.options.resolve = 0;
  run("d");
  EXPECT_TRUE(status(1) & DELETED);
  EXPECT_EQ(reader.folder.current, 1);
  // '^' flips the mark that 'd' has just set, so the first press removes it and the second brings
  // it back. 'u' then has something to clear.
  run("^");
  EXPECT_FALSE(status(1) & DELETED);
  run("^");
  EXPECT_TRUE(status(1) & DELETED);
  run("u");
  EXPECT_FALSE(status(1) & DELETED);
  run("t");
  EXPECT_TRUE(status(1) & TAGGED);
  run("t");
  EXPECT_FALSE(status(1) & TAGGED);
}

// A key, and the refusal it must give when the folder has no messages.
struct EmptyCase {
  char key;
  const char* error;
};

// Opening a file that does not exist gives an empty folder, with current at 0. The wording differs
// by command, so each key has its own expected text.
TEST_F(Dispatch, EmptyFolderRefusals) {
  open(dir.file("absent"));
  ASSERT_EQ(reader.folder.message_count, 0);
  const EmptyCase cases[] = {
      {'d', "No mail to delete!"},
      {'^', "No mail to delete!"},
      {ctrl('D'), "No mail to delete!"},
      {'t', "No mail to tag!"},
      {ctrl('T'), "No mail to tag!"},
      {ctrl('U'), "No mail to undelete!"},
      {'u', "No mail to mark as undeleted!"},
      {'j', "No mail in folder!"},
      {'K', "No mail in folder!"},
      {' ', "No mail to read!"},
      {'\r', "No mail to read!"},
      {'h', "No mail to read!"},
      {'n', "No mail to read!"},
      {'s', "No mail to save!"},
      {'>', "No mail to save!"},
      {'C', "No mail to copy!"},
      {'|', "No mail to pipe!"},
      {'#', "No mail to check."},
      {'%', "No mail to get return address of!"},
      {'b', "No mail to bounce!"},
      {'f', "No mail to forward!"},
      {'g', "No mail to reply to!"},
      {'r', "No mail to reply to!"},
      {'p', "No mail to print!"},
  };
  // No further key is queued, so the refusal has to come before any prompt. The failure message
  // prints the key as a number because several are control characters.
  for (const EmptyCase& c : cases) {
    run(std::string(1, c.key));
    EXPECT_EQ(reader.screen.error_text, c.error) << "key " << int(c.key);
    EXPECT_EQ(reader.folder.current, 0);
  }
}

// The front end records each hook as "title/number". Keys after the first get the command back out
// of what it opened: 'i' leaves the pager, '.' ends the key help and 'n' declines to exit.
TEST_F(Dispatch, ScreenHookTitlesAndCodes) {
  open_messages(2);
  reader.folder.current = 1;
  struct Row {
    std::string keys;
    const char* hook;
  } rows[] = {
      {"\ri", "Display message/11"},
      {" i", "Display message/11"},
      {"hi", "Message with headers.../8"},
      {"$", "Resynchronize folder/0"},
      {"a", "Alias Menu/2"},
      {"b", "Bounce message/3"},
      {"c", "Change folder/4"},
      {"f", "Forward/6"},
      {"g", "Group reply/7"},
      {"l", "Limit displayed messages by.../9"},
      {"m", "Mail/10"},
      {"ni", "Next Message/12"},
      {"o", "Options/13"},
      {"z", "Fetch mail with POP/20"},
      {"?.", "Help/21"},
      {"p", "Print Mail/14"},
      {"q", "Quit/15"},
      {"Q", "Quick quit/16"},
      {"r", "Reply to message/17"},
      {"xn", "Exit/19"},
      {"\021n", "Exit/19"},
  };
  // New mail keeps q and Q from quitting; a deleted message makes x ask before it leaves.
  std::ofstream(path, std::ios::app) << make_message(3);
  reader.folder.message(2)->status |= DELETED;
  for (const Row& r : rows) {
    // Cleared for each row so that the size check below counts the hooks of one command only.
    front.hooks.clear();
    run(r.keys);
    // An ASSERT, because hooks[0] does not exist when a command announced nothing.
    ASSERT_EQ(front.hooks.size(), 1u) << r.keys;
    EXPECT_EQ(front.hooks[0], r.hook);
  }
  // Without weeding, 'h' is announced with the plain display title, but the hook number stays 8.
  reader.options.weed = 0;
  front.hooks.clear();
  run("hi");
  EXPECT_EQ(front.hooks.at(0), "Display message/8");
  EXPECT_TRUE(screen_hook_is_silent(HOOK_FORWARD));
  EXPECT_TRUE(screen_hook_is_silent(HOOK_EXIT));
  EXPECT_FALSE(screen_hook_is_silent(HOOK_DISPLAY));
  EXPECT_FALSE(screen_hook_is_silent(HOOK_OPTIONS));
}

// The form flag is set by hand on the current message, and the refusal depends on that message
// alone.
TEST_F(Dispatch, GroupReplyRefusesAForm) {
  open_messages(2);
  reader.folder.current = 2;
  reader.folder.message(2)->status |= FORM_LETTER;
  run("g");
  EXPECT_EQ(reader.screen.error_text, "Can't group reply to a Form!!");
}

TEST_F(Dispatch, QuitIsCancelledWhenNewMailArrived) {
  open_messages(2);
  // Appended after the folder was read, so the file now holds a message that the reader has not
  // seen. Nothing is appended before 'Q', which must still find that mail to be new.
  std::ofstream(path, std::ios::app) << make_message(3);
  run("q");
  EXPECT_EQ(reader.screen.error_text, "New Mail!  Quit cancelled...");
  run("Q");
  EXPECT_EQ(reader.screen.error_text, "New Mail!  Quick Quit cancelled...");
}

// Ten messages of which only 2, 5 and 7 are visible, as after a limit command, with the first
// visible one current.
class LimitedDispatch : public Dispatch {
 protected:
  void SetUp() override {
    Dispatch::SetUp();
    open_messages(10);
    // The limit is built by hand, so three things must agree: the VISIBLE bits, the selected count
    // (3 here) and a current message that is itself visible.
    for (int n = 1; n <= 10; ++n) reader.folder.message(n)->status &= ~VISIBLE;
    for (int n : {2, 5, 7}) reader.folder.message(n)->status |= VISIBLE;
    reader.folder.selected = 3;
    reader.folder.current = 2;
  }
};

// Starts on message 2 and carries the position from step to step. The number prompt takes message
// numbers, not places in the limited list: 3 is refused although three messages are shown, and 5
// goes to message 5.
TEST_F(LimitedDispatch, MovesStayInsideTheLimit) {
  run("*");
  EXPECT_EQ(reader.folder.current, 7);
  run("=");
  EXPECT_EQ(reader.folder.current, 2);
  run("j");
  EXPECT_EQ(reader.folder.current, 5);
  run("J");
  EXPECT_EQ(reader.folder.current, 7);
  run("J");
  EXPECT_EQ(reader.screen.error_text, "No more messages below.");
  run("3\r");
  EXPECT_EQ(reader.screen.error_text, "Message not in limited display.");
  EXPECT_EQ(reader.folder.current, 7);
  run("5\r");
  EXPECT_EQ(reader.folder.current, 5);
}

// Two headers to a page split the visible messages into 2 and 5 on page 0, and 7 on page 1. Pages
// are counted from 0, and hidden messages take up no room on them.
TEST_F(LimitedDispatch, PagingMovesTheCurrentMessageWhenAsked) {
  reader.headers_per_page = 2;
  reader.options.movepage = 1;
  run("+");
  EXPECT_EQ(reader.folder.header_page, 1);
  EXPECT_EQ(reader.folder.current, 7);  // first visible of the second page
  run("+");
  EXPECT_EQ(reader.screen.error_text, "Already on last page.");
  run("-");
  EXPECT_EQ(reader.folder.header_page, 0);
  EXPECT_EQ(reader.folder.current, 2);
}

// Redraw is used because it moves nothing itself, so the change comes from the correction alone.
// With three messages, 9 is brought down to 3 and -2 is brought up to 1.
TEST_F(Dispatch, CurrentIsCorrectedAfterTheCommand) {
  open_messages(3);
  reader.folder.current = 9;
  run("\014");
  EXPECT_EQ(reader.folder.current, 3);
  reader.folder.current = -2;
  run("\014");
  EXPECT_EQ(reader.folder.current, 1);
}

TEST_F(Dispatch, DiagnosticScreens) {
  open_messages(3);
  reader.folder.current = 2;
  // The space answers the "Press any key" prompt at the bottom of the screen.
  run("@ ");
  const std::string& list = terminal.screens.at(0);
  EXPECT_NE(list.find("Current message number = 2"), std::string::npos) << list;
  EXPECT_NE(list.find("3 message(s) total"), std::string::npos);
  EXPECT_NE(list.find("Current mailfile is " + path + "."), std::string::npos);
  EXPECT_NE(list.find("  2  Sender 2          Subject 2"), std::string::npos) << list;
  EXPECT_EQ(QueuedTerminal::last_line(list), "Press any key to return.");

  // The reference named list points into this vector, so it must not be used from here on.
  // Clearing also makes index 0 the screen of the next command.
  terminal.screens.clear();
  run("# ");
  const std::string& one = terminal.screens.at(0);
  EXPECT_NE(one.find("----- Message 2 -----"), std::string::npos) << one;
  EXPECT_NE(one.find("Lines : 8"), std::string::npos);
  EXPECT_NE(one.find("From: Sender 2"), std::string::npos);
  EXPECT_NE(one.find("Subject: Subject 2"), std::string::npos);
  EXPECT_NE(one.find("Primary Recipient: joe@example.com"), std::string::npos);
  EXPECT_NE(one.find("Message-ID: <no.id>"), std::string::npos);
  EXPECT_EQ(QueuedTerminal::last_line(one), "Please Press any key to return.");
}

// Messages 1 to 3 are one thread (2 answers 1, 3 answers 2); 4 and 5 stand alone.
class ThreadKeys : public Dispatch {
 protected:
  // Opens the five messages and sorts them by thread. The sort order must be set before
  // sort_messages is called, and the ASSERT stops the setup if the thread view did not come on.
  // Resolve is switched on so that the save test can check the move to the next message.
  void SetUp() override {
    Dispatch::SetUp();
    std::string text;
    const char* headers[] = {"Message-ID: <1@x>", "Message-ID: <2@x>\nReferences: <1@x>",
                             "Message-ID: <3@x>\nReferences: <1@x> <2@x>", "Message-ID: <4@x>",
                             "Message-ID: <5@x>"};
    // Messages count from 1 and the header array from 0.
    for (int i = 1; i <= 5; ++i) text += make_message(i, 2, headers[i - 1]);
    path = write_folder("folder", text);
    open(path);
    reader.options.sortby = SORT_THREADS;
    sort_messages(reader, reader.folder.message_count, false);
    ASSERT_TRUE(threads_shown(reader));
    reader.options.resolve = 1;
  }
  // Returns the message numbers found in a saved file, in file order, such as "123". A match on
  // "\nSubject: " is 10 characters long and the word "Subject " takes 8 more, so the digit is at
  // offset 18. One character is taken, which is enough for numbers below 10.
  std::string saved_subjects(const std::string& file) {
    std::string out, text = orv_test::read_file(file);
    for (size_t at = text.find("\nSubject: "); at != std::string::npos;
         at = text.find("\nSubject: ", at + 1))
      out += text.substr(at + 18, 1);
    return out;
  }
};

// Starts from message 2, a reply, to show that the whole thread is saved and not just the part
// below it. Message 5 is tagged but lies outside the thread, so it must be neither saved nor
// deleted.
TEST_F(ThreadKeys, SaveThreadWritesTheThreadAndKeepsOtherTags) {
  reader.folder.message(5)->status |= TAGGED;
  reader.folder.current = 2;
  std::string target = dir.file("saved");
  run("S" + target + "\r");
  EXPECT_EQ(saved_subjects(target), "123");
  for (int n = 1; n <= 3; ++n) {
    EXPECT_TRUE(status(n) & DELETED) << n;
    EXPECT_FALSE(status(n) & TAGGED) << n;
  }
  EXPECT_FALSE(status(4) & (DELETED | TAGGED));
  EXPECT_TRUE(status(5) & TAGGED);
  EXPECT_FALSE(status(5) & DELETED);
  EXPECT_EQ(reader.folder.current, 4);  // resolve: the next undeleted message after the thread

  // A save given no folder leaves every tag as it was (no name offered from the sender).
  for (int n = 1; n <= 3; ++n) reader.folder.message(n)->status &= uint16_t(~DELETED);
  // A tag on only one message of the thread tells restoring apart from clearing: afterwards 2 must
  // still be tagged, and 1 and 3 must not be.
  reader.folder.message(2)->status |= TAGGED;
  reader.folder.current = 1;
  reader.options.savename = 0;
  run("S\r");
  EXPECT_TRUE(status(2) & TAGGED);
  EXPECT_FALSE(status(1) & TAGGED);
  EXPECT_FALSE(status(3) & TAGGED);
  EXPECT_TRUE(status(5) & TAGGED);
  EXPECT_FALSE(status(1) & DELETED);
}

// The control keys are written in octal: \016 is ^N and \020 is ^P. 'P' goes to the direct parent,
// so from 3 it reaches 2 and not the thread's first message. The row that collapses the thread
// comes last because the checks after the loop need it collapsed and message 1 current.
TEST_F(ThreadKeys, MovesDeletesAndRefusals) {
  struct Row {
    const char* name;
    int current;
    std::string keys;
    int expected_current;
    const char* error;
  };
  const Row rows[] = {
      {"next thread", 2, "\016", 4, ""},
      {"no thread below", 5, "\016", 5, "No more threads below."},
      {"previous thread from a reply", 5, "\020", 4, ""},
      {"no thread above", 3, "\020", 3, "No more threads above."},
      {"parent", 3, "P", 2, ""},
      {"a root has none", 4, "P", 4, "This message starts its thread."},
      {"one message does not collapse", 5, "v", 5, "This thread has only one message."},
      {"collapsing moves to the thread's first message", 3, "v", 1, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Expands the threads again, so that a row does not depend on a collapse made by an earlier
    // one.
    set_all_threads(reader, false);
    reader.screen.clear_error();
    reader.folder.current = r.current;
    run(r.keys);
    EXPECT_EQ(reader.folder.current, r.expected_current);
    EXPECT_EQ(reader.screen.error_text, r.error);
  }
  // Collapsed, 'j' passes over the hidden replies.
  EXPECT_TRUE(thread_collapsed(reader, 0));
  run("j");
  EXPECT_EQ(reader.folder.current, 4);

  set_all_threads(reader, false);
  reader.folder.current = 2;
  // Given on a reply, the key marks all three messages of the thread, and the current message
  // moves past them to 4.
  run("D");
  EXPECT_EQ(reader.screen.error_text, "3 messages marked for deletion.");
  for (int n = 1; n <= 3; ++n) EXPECT_TRUE(status(n) & DELETED) << n;
  EXPECT_FALSE(status(4) & DELETED);
  EXPECT_EQ(reader.folder.current, 4);

  // In any other order the thread keys refuse and change nothing.
  reader.options.sortby = SORT_MAILBOX;
  // Changing the option is not enough; the folder has to be sorted again to leave the thread
  // order.
  sort_messages(reader, reader.folder.message_count, false);
  // Only the one key is supplied, even for 'S', so the refusal must come before the folder prompt.
  for (const char* key : {"D", "S", "v", "V", "P", "\016", "\020"}) {
    SCOPED_TRACE(key);
    reader.folder.current = 5;
    run(key);
    EXPECT_EQ(reader.screen.error_text,
              "Not sorted by thread. Use 'o' and S)orting criteria: Message Threads.");
    EXPECT_FALSE(status(5) & DELETED);
    EXPECT_EQ(reader.folder.current, 5);
  }
}

}  // namespace
}  // namespace orv
