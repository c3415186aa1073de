// The folder box end to end in the headless backend: the box starts on a folder, the test
// double-clicks, presses buttons and types into the terminal window as a user would, and reads
// the caption, the lists and the terminal's grid.
#include "reader/frontend/folder_box.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/win/test_driver.h"
#include "platform/win/win.h"
#include "reader/config/options.h"
#include "reader/core/folder_state.h"
#include "reader/core/index_screen.h"
#include "reader/core/paths.h"
#include "reader/core/reader.h"
#include "reader/core/reader_state.h"
#include "reader/frontend/mime_launch.h"
#include "reader/frontend/orv_terminal.h"
#include "resources/embedded.h"
#include "tests/e2e/reader_front/stand_in_start.h"
#include "tests/reader/core/screen_fixture.h"
#include "tests/support/test_support.h"

namespace orv {
namespace {

namespace win = platform::win;

using orv::make_message;

class FolderBoxTest : public ::testing::Test {
 protected:
  Reader reader;
  void SetUp() override {
    win::reset_window_system();
    win::use_headless();
    ASSERT_GT(resources::register_program("winorv"), 0);
    std::filesystem::create_directories(home.file("Mail"));
    std::filesystem::create_directories(home.file("tmp"));
    setenv("HOME", home.path().c_str(), 1);
    setenv("USER", "joe", 1);
    setenv("MAIL", home.file("incoming").c_str(), 1);
    // The viewer's own mailcap, none of the machine's.
    orv_test::write_file(home.file("mailcap"), "image/gif; cat %s\ntext/plain; cat %s\n");
    setenv("MAILCAPS", home.file("mailcap").c_str(), 1);
  }
  void TearDown() override {
    box.reset();
    reader.folder.mail_file.reset();
    reader.folder = FolderState{};
    win::reset_window_system();
  }

  // Starts the box with the arguments and lets it run its start-up command.
  void start(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "winorv");
    box = std::make_unique<FolderBox>(reader, arguments, orv_test::stand_in_start);
    ASSERT_NE(box->hwnd(), 0);
    win::run_pending_messages();
  }
  win::HWND hwnd() const { return box->hwnd(); }
  // Kept or provided, as the list shows them.
  std::vector<std::string> lines(int id) const {
    std::vector<std::string> all;
    for (int i = 0; i < win::list_count(hwnd(), id); ++i)
      all.push_back(win::list_text(hwnd(), id, i));
    return all;
  }
  int selection(int id) const { return win::list_selection(hwnd(), id); }
  std::string caption() const { return win::GetWindowText(hwnd()); }
  bool info_has(const std::string& line) const {
    for (const std::string& l : lines(INFO_LIST))
      if (l == line) return true;
    return false;
  }
  // The terminal's screen while a command waits for a key.
  std::string screen() const {
    std::string s;
    ScreenBuffer& b = box->terminal()->buffer();
    for (int r = 0; r < b.rows(); ++r) {
      std::string row(b.row_text(r));
      while (!row.empty() && row.back() == ' ') row.pop_back();
      s += row + "\n";
    }
    return s;
  }
  // A step for the next wait: remember the screen, then type the keys into the terminal.
  void then_type(const std::string& keys, std::vector<std::string>* screens = nullptr) {
    win::driver::then([this, keys, screens] {
      ASSERT_NE(box->terminal(), nullptr);
      EXPECT_TRUE(win::IsWindowVisible(box->terminal()->hwnd()));
      EXPECT_FALSE(win::IsWindowEnabled(hwnd()));
      if (screens) screens->push_back(screen());
      win::type_text(box->terminal()->hwnd(), keys);
    });
  }
  // Like then_type, once the terminal shows `text` (the loops of a running program come first).
  void type_when(const std::string& text, const std::string& keys,
                 std::vector<std::string>* screens) {
    win::driver::then([this, text, keys, screens] {
      if (screen().find(text) == std::string::npos) {
        type_when(text, keys, screens);
        return;
      }
      if (screens) screens->push_back(screen());
      win::type_text(box->terminal()->hwnd(), keys);
    });
  }
  std::string write_folder(const std::string& path, const std::string& text) {
    orv_test::write_file(path, text);
    return path;
  }

  orv_test::ScratchDir home;
  std::unique_ptr<FolderBox> box;
};

TEST_F(FolderBoxTest, StartsOnAFolderAndFillsItsLists) {
  std::string work =
      write_folder(home.file("Mail/work"), make_message(1) + make_message(2) + make_message(3));
  write_folder(home.file("Mail/archive"), make_message(4));
  write_folder(home.file("Mail/notes.txt"), "Shopping list\n");
  write_folder(home.file("Mail/mmdf"), std::string("\x01\x01\x01\x01\n") + "From: x\n\n");
  start({"-f", "=work"});

  EXPECT_EQ(caption(), "Orv for Windows");
  std::string expanded = "=work";
  ASSERT_TRUE(expand_folder_name(reader, expanded, false));
  EXPECT_EQ(reader.folder.folder_name, expanded);
  EXPECT_EQ(lines(FOLDERS_LIST), (std::vector<std::string>{"New Folder", "<New Mail>", "<Received>",
                                                           "<Sent>", "archive", "mmdf", "work"}));
  EXPECT_EQ(selection(FOLDERS_LIST), 1);
  std::vector<std::string> messages = lines(MESSAGES_LIST);
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0], "      1   Feb 9  Sender 1           (8)    Subject 1  ");
  EXPECT_EQ(messages[2], "      3   Feb 9  Sender 3           (8)    Subject 3  ");
  EXPECT_EQ(selection(MESSAGES_LIST), 0);
  EXPECT_EQ(lines(COMMANDS_LIST).size(), 18u);
  EXPECT_EQ(lines(COMMANDS_LIST)[0], "Bounce Message");
  EXPECT_EQ(lines(COMMANDS_LIST)[17], "Dos Command");
  EXPECT_EQ(win::find_window(win::GetDlgItem(hwnd(), MESSAGES_LIST))->horizontal_extent, 600);
  // The system menu got its items.
  std::vector<win::MenuItem> menu = win::menu_items(win::GetSystemMenu(hwnd(), false));
  ASSERT_GE(menu.size(), 5u);
  EXPECT_EQ(menu[0].text, "&Restore");
  EXPECT_TRUE(menu[1].separator);
  EXPECT_EQ(menu[2].text, "&About");
  EXPECT_EQ(menu[3].text, "&Quit");
  EXPECT_TRUE(menu[4].separator);
  EXPECT_EQ(reader.headers_per_page, 3);
}

TEST_F(FolderBoxTest, DoubleClickReadsTheMessageInTheTerminal) {
  write_folder(home.file("incoming"), make_message(1) + make_message(2) + make_message(3));
  start({});
  ASSERT_EQ(reader.folder.message_count, 3);
  EXPECT_EQ(lines(MESSAGES_LIST)[1].substr(3, 1), "N");  // new in the incoming mailbox

  std::vector<std::string> screens;
  then_type("i", &screens);
  ASSERT_TRUE(win::double_click_list_line(hwnd(), MESSAGES_LIST, 1));
  win::run_pending_messages();

  ASSERT_EQ(screens.size(), 1u);
  EXPECT_NE(screens[0].find("Message 2/3  From Sender 2"), std::string::npos) << screens[0];
  EXPECT_NE(screens[0].find("Body line 2"), std::string::npos);
  EXPECT_NE(screens[0].find(" Command ('i' to return to index):"), std::string::npos);
  // Back at the index: the terminal is hidden, the box enabled, the message read.
  EXPECT_FALSE(win::IsWindowVisible(box->terminal()->hwnd()));
  EXPECT_TRUE(win::IsWindowEnabled(hwnd()));
  EXPECT_EQ(reader.folder.current, 2);
  EXPECT_EQ(selection(MESSAGES_LIST), 1);
  EXPECT_EQ(lines(MESSAGES_LIST)[1].substr(3, 1), " ");
  EXPECT_EQ(lines(INFO_LIST).at(0), "Display message");
  EXPECT_EQ(caption(), "Orv for Windows");
}

// A key asked for after a dialog gave the keyboard to the folder box, or by a command that runs
// without the terminal window, is asked in the terminal, in front; afterwards the box has the
// keyboard again.
TEST_F(FolderBoxTest, EveryKeyIsAskedForInTheTerminalInFront) {
  write_folder(home.file("incoming"), make_message(1) + make_message(2));
  start({});
  bool in_front = false;
  std::string shown;
  auto answer_in_front = [&](const std::string& keys) {
    win::driver::then([this, keys, &in_front, &shown] {
      in_front = win::IsWindowVisible(box->terminal()->hwnd()) &&
                 win::GetActiveWindow() == box->terminal()->hwnd() && !win::IsWindowEnabled(hwnd());
      shown = screen();
      win::type_text(win::GetActiveWindow(), keys);
    });
  };

  // A reply started in the pager and cancelled in "Enter details": the pager's next key.
  then_type("r");
  win::driver::on_dialog("TOBOX", [](win::HWND d) { win::click_control(d, 2); });
  answer_in_front("i");
  ASSERT_TRUE(win::double_click_list_line(hwnd(), MESSAGES_LIST, 0));
  win::run_pending_messages();
  EXPECT_TRUE(in_front) << shown;
  EXPECT_NE(shown.find("Command"), std::string::npos) << shown;
  EXPECT_FALSE(win::IsWindowVisible(box->terminal()->hwnd()));
  EXPECT_TRUE(win::IsWindowEnabled(hwnd()));
  EXPECT_EQ(win::GetActiveWindow(), hwnd());

  // Mail from its quick button, which needs no terminal, sent with no mail server known.
  reader.options.popserver.clear();
  reader.paths.smtp_host.clear();
  reader.options.editor = {"true", "true"};
  in_front = false;
  win::driver::on_dialog("TOBOX", [](win::HWND d) {
    win::set_edit_text(d, 140, "ann@example.com");
    win::set_edit_text(d, 141, "hello");
    win::click_control(d, 310);
  });
  win::driver::on_dialog("VERIFYBOX", [](win::HWND d) { win::click_control(d, 1); });
  answer_in_front(" ");
  ASSERT_TRUE(win::click_control(hwnd(), MAIL_BUTTON));
  win::run_pending_messages();
  EXPECT_TRUE(in_front) << shown;
  EXPECT_NE(shown.find("Mail gateway is not known"), std::string::npos) << shown;
  EXPECT_FALSE(win::IsWindowVisible(box->terminal()->hwnd()));
  EXPECT_TRUE(win::IsWindowEnabled(hwnd()));
}

TEST_F(FolderBoxTest, PagesThroughALongCorpusMessage) {
  ORV_REQUIRE_CORPUS();
  start({"-f", orv_test::corpus_dir() + "/mbox/list-archive.mbox"});
  ASSERT_EQ(reader.folder.message_count, 45);
  ASSERT_EQ(lines(MESSAGES_LIST).size(), 45u);
  // Message 38 (299 lines) is a plain one; page with the space bar to its end.
  std::vector<std::string> screens;
  for (int i = 0; i < 14; ++i) then_type(" ", &screens);
  then_type("i", &screens);
  win::select_list_line(hwnd(), MESSAGES_LIST, 37);
  win::run_pending_messages();
  ASSERT_EQ(reader.folder.current, 38);
  ASSERT_TRUE(win::click_control(hwnd(), COMMANDS_LIST) || true);
  // "Read" in the Commands list (no identifier: its key is dispatched).
  ASSERT_TRUE(win::double_click_list_line(hwnd(), COMMANDS_LIST, 9));
  win::run_pending_messages();
  ASSERT_GE(screens.size(), 12u);
  EXPECT_NE(screens[0].find("There are "), std::string::npos) << screens[0];
  EXPECT_NE(screens[0].find("Press <space> for more, or 'i' to return."), std::string::npos);
  bool ended = false;
  for (const std::string& s : screens)
    if (s.find(" Command ('i' to return to index):") != std::string::npos) ended = true;
  EXPECT_TRUE(ended);
  EXPECT_FALSE(win::IsWindowVisible(box->terminal()->hwnd()));
  EXPECT_EQ(selection(COMMANDS_LIST), -1);  // selections of Commands and Folders removed
  EXPECT_EQ(selection(FOLDERS_LIST), -1);
}

TEST_F(FolderBoxTest, QuickButtons) {
  write_folder(home.file("Mail/work"), make_message(1) + make_message(2) + make_message(3));
  start({"-f", "=work"});
  ASSERT_TRUE(win::click_control(hwnd(), DELETE_BUTTON));
  win::run_pending_messages();
  EXPECT_TRUE(reader.folder.message(1)->status & DELETED);
  EXPECT_EQ(reader.folder.current, 2);
  EXPECT_EQ(lines(MESSAGES_LIST)[0].substr(3, 1), "D");
  EXPECT_EQ(selection(MESSAGES_LIST), 1);

  // Save asks where to, in the terminal, as the index's s does.
  std::vector<std::string> save_screens;
  then_type("\033", &save_screens);
  ASSERT_TRUE(win::click_control(hwnd(), SAVE_BUTTON));
  win::run_pending_messages();
  ASSERT_EQ(save_screens.size(), 1u);
  EXPECT_NE(save_screens[0].find("Save message to:"), std::string::npos) << save_screens[0];
  EXPECT_FALSE(win::IsWindowVisible(box->terminal()->hwnd()));

  // Mail asks for the addresses in "Enter details"; cancelled, nothing happens.
  bool asked = false;
  win::driver::on_dialog("TOBOX", [&](win::HWND d) {
    asked = true;
    win::click_control(d, 2);
  });
  ASSERT_TRUE(win::click_control(hwnd(), MAIL_BUTTON));
  win::run_pending_messages();
  EXPECT_TRUE(asked);
  // Mail runs without the terminal window (made at start, hidden).
  ASSERT_TRUE(box->terminal());
  EXPECT_FALSE(win::IsWindowVisible(box->terminal()->hwnd()));
  // Reply asks too, with the sender of the current message filled in.
  std::string reply_to;
  win::driver::on_dialog("TOBOX", [&](win::HWND d) {
    reply_to = win::GetDlgItemText(d, 140);
    win::click_control(d, 2);
  });
  ASSERT_TRUE(win::click_control(hwnd(), REPLY_BUTTON));
  win::run_pending_messages();
  EXPECT_EQ(reply_to.substr(0, reply_to.find(' ')), "sender2@example.com");

  // "Undelete" in the Commands list posts its identifier 313: key u.
  reader.folder.current = 1;
  ASSERT_TRUE(win::double_click_list_line(hwnd(), COMMANDS_LIST, 16));
  win::run_pending_messages();
  EXPECT_FALSE(reader.folder.message(1)->status & DELETED);
  // A selection change in the Commands list empties the Info list.
  ASSERT_TRUE(win::select_list_line(hwnd(), COMMANDS_LIST, 3));
  win::run_pending_messages();
  EXPECT_TRUE(lines(INFO_LIST).empty());
}

TEST_F(FolderBoxTest, ButtonsWhileATextCommandRunsBecomeKeys) {
  write_folder(home.file("Mail/work"), make_message(1) + make_message(2));
  start({"-f", "=work"});
  // While the pager waits, the box is disabled: a Delete that still arrives goes to the
  // terminal's key slot and the pager handles 'd' as its own command.
  win::driver::then([this] {
    EXPECT_FALSE(win::click_control(hwnd(), DELETE_BUTTON));  // refused: disabled
    win::PostMessage(hwnd(), win::WM_COMMAND, win::make_wparam(DELETE_BUTTON, 0));
  });
  std::vector<std::string> screens;
  then_type("i", &screens);
  reader.options.resolve = 0;
  ASSERT_TRUE(win::double_click_list_line(hwnd(), MESSAGES_LIST, 0));
  win::run_pending_messages();
  EXPECT_TRUE(reader.folder.message(1)->status & DELETED);
  EXPECT_EQ(reader.folder.current, 1);
  ASSERT_EQ(screens.size(), 1u);
  EXPECT_NE(screens[0].find("Message marked for deletion. Command ('i' to return to index):"),
            std::string::npos)
      << screens[0];
}

TEST_F(FolderBoxTest, NewMailHasArrived) {
  std::string incoming = write_folder(home.file("incoming"), make_message(1) + make_message(2));
  start({});
  ASSERT_EQ(lines(MESSAGES_LIST).size(), 2u);
  std::ofstream(incoming, std::ios::app) << make_message(3);
  ASSERT_TRUE(win::double_click_list_line(hwnd(), COMMANDS_LIST, 3));  // "Next"
  win::run_pending_messages();
  EXPECT_TRUE(info_has("New mail has arrived"));
  ASSERT_EQ(lines(MESSAGES_LIST).size(), 3u);
  EXPECT_NE(lines(MESSAGES_LIST)[2].find("Subject 3"), std::string::npos);
  EXPECT_EQ(reader.folder.current, 2);
}

TEST_F(FolderBoxTest, RefillFollowsANewOrderAndNewFlags) {
  write_folder(home.file("Mail/work"), make_message(1) + make_message(2) + make_message(3));
  start({"-f", "=work"});
  std::swap(reader.folder.headers[0], reader.folder.headers[2]);  // as a sort does
  ++reader.folder.order_changes;
  reader.folder.message(2)->status |= TAGGED;
  box->after_command();
  std::vector<std::string> messages = lines(MESSAGES_LIST);
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0], "      1   Feb 9  Sender 3           (8)    Subject 3  ");
  EXPECT_EQ(messages[1], "     +2   Feb 9  Sender 2           (8)    Subject 2  ");
  EXPECT_EQ(messages[2], "      3   Feb 9  Sender 1           (8)    Subject 1  ");
  int n = 0;
  for (MessageHeader* h = box->summary().first; h; h = h->next_in_list) {
    EXPECT_EQ(h, reader.folder.message(++n));
  }
  EXPECT_EQ(n, 3);
}

TEST_F(FolderBoxTest, AFileThatIsNoFolderIsNamedInTheInfoList) {
  write_folder(home.file("Mail/notes"), "From - my notes\nmilk, eggs\n");
  start({"-f", "=notes"});
  std::string notes = "=notes";
  ASSERT_TRUE(expand_folder_name(reader, notes, false));
  // Named by its Linux path.
  std::string said = home.file("Mail/notes") + " is not in mail folder format. I can't read it!!";
  EXPECT_EQ(reader.folder.message_count, 0);
  EXPECT_TRUE(info_has(said)) << ::testing::PrintToString(lines(INFO_LIST));
}

TEST_F(FolderBoxTest, OpeningFolders) {
  write_folder(home.file("incoming"), make_message(1));
  write_folder(home.file("Mail/work"), make_message(1) + make_message(2));
  start({});
  std::vector<std::string> folders = lines(FOLDERS_LIST);
  ASSERT_EQ(folders.back(), "work");
  // "New Folder" does nothing; "<New Mail>" is the open folder.
  win::double_click_list_line(hwnd(), FOLDERS_LIST, 0);
  win::run_pending_messages();
  EXPECT_EQ(reader.folder.message_count, 1);
  win::double_click_list_line(hwnd(), FOLDERS_LIST, 1);
  win::run_pending_messages();
  EXPECT_EQ(lines(INFO_LIST).back(), "Already reading that folder!");
  // "<Received>" has no folder yet.
  reader.options.receivedmail.expanded = home.file("Mail/received");
  win::double_click_list_line(hwnd(), FOLDERS_LIST, 2);
  win::run_pending_messages();
  // A folder of the folder directory.
  win::double_click_list_line(hwnd(), FOLDERS_LIST, static_cast<int>(folders.size()) - 1);
  win::run_pending_messages();
  std::string expanded = "=work";
  ASSERT_TRUE(expand_folder_name(reader, expanded, false));
  EXPECT_EQ(reader.folder.folder_name, expanded);
  EXPECT_EQ(lines(MESSAGES_LIST).size(), 2u);
}

// A text command started from the box brings the terminal to the front with the keyboard: the
// first one of a session and one after an earlier display alike.
TEST_F(FolderBoxTest, SaveToFolderAsksInTheTerminalAndListsTheNewFolder) {
  std::string work =
      write_folder(home.file("Mail/work"), make_message(1) + make_message(2) + make_message(3));
  const char* others[] = {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot"};
  for (const char* name : others)
    write_folder(home.file(std::string("Mail/") + name), make_message(9));
  start({"-f", "=work"});
  reader.options.userlevel = 0;  // the folder listing comes first
  reader.options.savename = 1;   // a suggestion that must not be taken unasked

  for (int round = 1; round <= 2; ++round) {
    std::vector<std::string> screens;
    bool terminal_active = false;
    win::driver::then([this, &screens, &terminal_active] {
      ASSERT_NE(box->terminal(), nullptr);
      terminal_active = win::GetActiveWindow() == box->terminal()->hwnd();
      screens.push_back(screen());
      win::type_text(win::GetActiveWindow(), "=keepers\r");
    });
    reader.folder.current = round;
    ASSERT_TRUE(win::double_click_list_line(hwnd(), COMMANDS_LIST, 12));  // "Save to folder"
    win::run_pending_messages();
    ASSERT_EQ(screens.size(), 1u) << "round " << round;
    EXPECT_TRUE(terminal_active) << "round " << round;
    const std::string& shown = screens[0];
    EXPECT_NE(shown.find("Save message to:  =sender"), std::string::npos) << shown;
    // The listing starts at the left edge, five to a line, every folder in it.
    EXPECT_NE(shown.find("\n=alpha         =bravo         =charlie       =delta         =echo"),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("\n=foxtrot       " + std::string(round == 2 ? "=keepers       " : "") +
                         "=work"),
              std::string::npos)
        << shown;
    EXPECT_FALSE(win::IsWindowVisible(box->terminal()->hwnd()));
    EXPECT_TRUE(reader.folder.message(round)->status & DELETED);
    // The new folder is in the Folders list at once.
    std::vector<std::string> folders = lines(FOLDERS_LIST);
    EXPECT_NE(std::find(folders.begin(), folders.end(), "keepers"), folders.end());
    if (round == 1) {
      // A display in between; the next save still gets the keyboard.
      then_type("i");
      ASSERT_TRUE(win::double_click_list_line(hwnd(), MESSAGES_LIST, 2));
      win::run_pending_messages();
    }
  }
  std::string kept = orv_test::read_file(home.file("Mail/keepers"));
  EXPECT_NE(kept.find("Subject 1"), std::string::npos);
  EXPECT_NE(kept.find("Subject 2"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(home.file("Mail/sender1")));
}

TEST_F(FolderBoxTest, RunACommandRunsWhatIsTyped) {
  write_folder(home.file("Mail/work"), make_message(1));
  start({"-f", "=work"});
  std::string made = home.file("ran-it");
  std::vector<std::string> screens;
  then_type("touch " + made + "\r", &screens);
  type_when("Press any key to return to ORV:", " ", &screens);
  ASSERT_TRUE(win::double_click_list_line(hwnd(), COMMANDS_LIST, 11));  // "Run a command"
  win::run_pending_messages();
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_NE(screens[0].find("Shell command:"), std::string::npos) << screens[0];
  EXPECT_NE(screens[1].find("Press any key to return to ORV:"), std::string::npos) << screens[1];
  EXPECT_TRUE(std::filesystem::exists(made));
  EXPECT_FALSE(win::IsWindowVisible(box->terminal()->hwnd()));
  EXPECT_TRUE(win::IsWindowEnabled(hwnd()));
}

// Keys typed in the Messages list are the index's commands, those the Commands list lacks too.
TEST_F(FolderBoxTest, KeysTypedInTheMessagesListAreIndexCommands) {
  write_folder(home.file("Mail/work"), make_message(1) + make_message(2) + make_message(3));
  start({"-f", "=work"});
  win::HWND list = win::GetDlgItem(hwnd(), MESSAGES_LIST);
  EXPECT_EQ(win::GetFocus(), list);  // the keyboard starts on the Messages list

  win::type_text(hwnd(), "j");
  win::run_pending_messages();
  EXPECT_EQ(reader.folder.current, 2);
  EXPECT_EQ(selection(MESSAGES_LIST), 1);
  win::type_text(hwnd(), "t");
  win::run_pending_messages();
  EXPECT_TRUE(reader.folder.message(2)->status & TAGGED);

  // '/' searches in the terminal window; the line found becomes the current one.
  std::vector<std::string> screens;
  then_type("Subject 3\r", &screens);
  win::type_text(hwnd(), "/");
  win::run_pending_messages();
  ASSERT_EQ(screens.size(), 1u);
  EXPECT_NE(screens[0].find("Search"), std::string::npos) << screens[0];
  EXPECT_EQ(reader.folder.current, 3);
  EXPECT_EQ(selection(MESSAGES_LIST), 2);
  EXPECT_FALSE(win::IsWindowVisible(box->terminal()->hwnd()));

  // 'l' limits the list (it has a screen of its own).
  then_type("subject 1\r");
  win::type_text(hwnd(), "l");
  win::run_pending_messages();
  EXPECT_EQ(reader.folder.selected, 1);

  // A digit asks for the number in the terminal.
  then_type("\r");
  win::type_text(hwnd(), "1");
  win::run_pending_messages();
  EXPECT_EQ(reader.folder.current, 1);

  // Enter, Tab and Alt letters are the dialog's own, not commands.
  size_t info_before = lines(INFO_LIST).size();
  win::press_key(hwnd(), win::VK_TAB, '\t');
  win::run_pending_messages();
  EXPECT_EQ(lines(INFO_LIST).size(), info_before);
  EXPECT_NE(win::GetFocus(), list);
}

TEST_F(FolderBoxTest, TheSelectionIsTheCurrentMessageFromTheStart) {
  std::string old_one = make_message(1, 0, "Status: RO");
  write_folder(home.file("incoming"), old_one + make_message(2) + make_message(3));
  start({});
  EXPECT_EQ(reader.folder.current, 2);  // the first new message
  EXPECT_EQ(selection(MESSAGES_LIST), 1);
  ASSERT_TRUE(win::click_control(hwnd(), DELETE_BUTTON));
  win::run_pending_messages();
  EXPECT_FALSE(reader.folder.message(1)->status & DELETED);
  EXPECT_TRUE(reader.folder.message(2)->status & DELETED);
}

TEST_F(FolderBoxTest, TheBoxGrowsWithTheScreenAndTheMessagesListTakesTheRoom) {
  write_folder(home.file("Mail/work"), make_message(1));
  start({"-f", "=work"});
  auto size_of = [this](int id) {
    win::CellSize s = win::GetClientSize(win::GetDlgItem(hwnd(), id));
    return std::make_pair(s.columns, s.rows);
  };
  auto y_of = [this](int id) { return win::find_window(win::GetDlgItem(hwnd(), id))->y; };
  // Headless has no screen: the box keeps its template's size.
  EXPECT_EQ(size_of(MESSAGES_LIST), std::make_pair(76, 10));
  const struct {
    int rows, columns;
    std::pair<int, int> messages, info;
    int buttons_y;
  } screens[] = {
      {40, 120, {116, 27}, {116, 2}, 34},
      {30, 100, {96, 17}, {96, 2}, 24},  // it follows a resize, smaller too
      {20, 60, {76, 10}, {76, 2}, 17},   // never below the template
  };
  for (const auto& screen : screens) {
    win::set_screen_size(screen.rows, screen.columns);
    win::run_pending_messages();
    EXPECT_EQ(size_of(MESSAGES_LIST), screen.messages) << screen.rows;
    EXPECT_EQ(size_of(INFO_LIST), screen.info) << screen.rows;
    EXPECT_EQ(y_of(MAIL_BUTTON), screen.buttons_y) << screen.rows;
    EXPECT_EQ(size_of(FOLDERS_LIST), std::make_pair(22, 3)) << screen.rows;
  }
}

// On 80 by 24 the terminal window's grid takes the 23 rows under its caption, so the pager's
// title row and its prompt both show.
TEST_F(FolderBoxTest, OnAShortScreenTheTerminalGridFitsIt) {
  write_folder(home.file("Mail/work"), make_message(1, 40) + make_message(2));
  start({"-f", "=work"});
  win::set_screen_size(24, 80);
  win::run_pending_messages();
  std::vector<std::string> screens;
  std::string caption;
  win::driver::then([this, &screens, &caption] {
    screens.push_back(screen());
    caption = win::GetWindowText(box->terminal()->hwnd());
    win::type_text(box->terminal()->hwnd(), "i");
  });
  win::double_click_list_line(hwnd(), MESSAGES_LIST, 0);
  win::run_pending_messages();
  ASSERT_EQ(screens.size(), 1u);
  EXPECT_EQ(box->terminal()->buffer().rows(), 23);
  EXPECT_EQ(win::GetClientSize(box->terminal()->hwnd()).rows, 23);
  std::string first_row = screens[0].substr(0, screens[0].find('\n'));
  EXPECT_NE(first_row.find("Message 1/2  From Sender 1"), std::string::npos) << screens[0];
  std::string last_row = screens[0].substr(screens[0].rfind('\n', screens[0].size() - 2) + 1);
  EXPECT_NE(last_row.find("Press <space> for more"), std::string::npos) << screens[0];
  EXPECT_NE(caption.find("Message 1/2"), std::string::npos);

  // The next command starts with the terminal's own caption, not the last message's.
  ASSERT_TRUE(win::double_click_list_line(hwnd(), COMMANDS_LIST, 12));  // "Save to folder"
  caption.clear();
  win::driver::then([this, &caption] {
    caption = win::GetWindowText(box->terminal()->hwnd());
    win::type_text(box->terminal()->hwnd(), "\r");
  });
  win::run_pending_messages();
  EXPECT_EQ(caption, "Orv Terminal");
}

TEST_F(FolderBoxTest, QuickButtonsHaveAltLetters) {
  write_folder(home.file("Mail/work"), make_message(1) + make_message(2));
  start({"-f", "=work"});
  const std::pair<int, const char*> labels[] = {
      {MAIL_BUTTON, "&Mail"},     {REPLY_BUTTON, "&Reply"}, {FORWARD_BUTTON, "&Forward"},
      {DELETE_BUTTON, "&Delete"}, {SAVE_BUTTON, "&Save"},   {QUIT_BUTTON, "&Quit"}};
  for (const auto& [id, label] : labels) EXPECT_EQ(win::GetDlgItemText(hwnd(), id), label);
  win::press_key(hwnd(), 'D', 'd', win::KEY_ALT);
  win::run_pending_messages();
  EXPECT_TRUE(reader.folder.message(1)->status & DELETED);
  EXPECT_FALSE(reader.folder.message(2)->status & DELETED);  // Alt-d is not also the key d
}

TEST_F(FolderBoxTest, AboutBoxFromTheSystemMenu) {
  start({});
  bool shown = false;
  win::driver::on_dialog("ABOUTBOX", [&](win::HWND d) {
    shown = true;
    win::click_control(d, 1);
  });
  ASSERT_TRUE(win::choose_system_menu_item(hwnd(), ABOUT_COMMAND));
  win::run_pending_messages();
  EXPECT_TRUE(shown);
}

// The real tarvplay (in the program directory) runs headless on a script of its own: it
// writes a snapshot of its windows once its display box is up, and quits.
std::string script_the_viewer(const orv_test::ScratchDir& home) {
  std::string snapshot = home.file("viewer-snapshot.txt");
  std::string script = home.file("viewer.orvscript");
  orv_test::write_file(script,
                       "wait dialog MMDISPLAYBOX 20\nsnapshot \"" + snapshot + "\"\nquit\n");
  // The viewer lists a part by its mailcap entry: give it one, not the host's /etc/mailcap.
  orv_test::write_file(home.file("mailcap"), "image/gif; true %s\n");
  setenv("MAILCAPS", home.file("mailcap").c_str(), 1);
  setenv("ORV_DISPLAY", "headless", 1);
  setenv("ORV_SCRIPT", script.c_str(), 1);
  return snapshot;
}

TEST_F(FolderBoxTest, MultiMediaQuestionAndTheViewer) {
  std::string mime =
      make_message(1, 0, "MIME-Version: 1.0\nContent-Type: image/gif") + "R0lGODlh\n";
  write_folder(home.file("Mail/pictures"), mime);
  ASSERT_TRUE(std::filesystem::exists(orv_test::bin_dir() + "/tarvplay"));
  std::string snapshot = script_the_viewer(home);
  start({"-f", "=pictures"});
  ASSERT_EQ(reader.folder.message(1)->content_kind, NEEDS_MIME_VIEWER);

  // No: the message is shown as text.
  std::vector<std::string> screens;
  win::driver::on_dialog("QUERYBOX", [](win::HWND d) { win::click_control(d, 2); });
  then_type("i", &screens);
  win::double_click_list_line(hwnd(), MESSAGES_LIST, 0);
  win::run_pending_messages();
  ASSERT_EQ(screens.size(), 1u);
  EXPECT_NE(screens[0].find("R0lGODlh"), std::string::npos);

  // Yes: tarvplay runs on the message without its separator
  // while the folder box waits, disabled.
  win::driver::on_dialog("QUERYBOX", [](win::HWND d) { win::click_control(d, 1); });
  win::double_click_list_line(hwnd(), MESSAGES_LIST, 0);
  win::run_pending_messages();
  unsetenv("ORV_SCRIPT");
  unsetenv("MAILCAPS");
  EXPECT_EQ(orv_test::read_file(home.file("tmp/tarvo.tmp")), mime.substr(mime.find('\n') + 1));
  std::string shown = orv_test::read_file(snapshot);
  EXPECT_NE(shown.find("Multi-Media Mail Display"), std::string::npos) << shown;
  EXPECT_NE(shown.find("image/gif"), std::string::npos) << shown;
  EXPECT_TRUE(win::IsWindowEnabled(hwnd()));
  EXPECT_FALSE(win::IsWindowVisible(box->terminal()->hwnd()));
  // No message box stood in the way: a viewer that ends at once is not a missing task.
  EXPECT_FALSE(win::driver::stalled());
}

TEST_F(FolderBoxTest, NoToTheMultiMediaQuestionLeavesTheKeyboardWithThePager) {
  write_folder(home.file("Mail/pictures"),
               make_message(1, 0, "MIME-Version: 1.0\nContent-Type: image/gif") + "R0lGODlh\n");
  start({"-f", "=pictures"});
  win::driver::on_dialog("QUERYBOX", [](win::HWND d) { win::click_control(d, 2); });
  bool terminal_active = false;
  win::driver::then([this, &terminal_active] {
    terminal_active = win::GetActiveWindow() == box->terminal()->hwnd();
    win::type_text(win::GetActiveWindow(), "i");
  });
  win::double_click_list_line(hwnd(), MESSAGES_LIST, 0);
  win::run_pending_messages();
  EXPECT_TRUE(terminal_active);
  EXPECT_FALSE(win::driver::stalled());
  EXPECT_FALSE(win::IsWindowVisible(box->terminal()->hwnd()));
}

TEST_F(FolderBoxTest, ViewerCommandLine) {
  EXPECT_EQ(mime_viewer_command("c:\\orv\\tmp\\tarvo.tmp"), "tarvplay.exe c:\\orv\\tmp\\tarvo.tmp");
  EXPECT_EQ(mime_composer_command("body"), "tarvrec.exe body");
  std::string long_name(100, 'x');
  EXPECT_EQ(mime_viewer_command(long_name).size(), 81u);  // the 82-byte buffer
}

TEST_F(FolderBoxTest, AProgramThatCannotStartIsReported) {
  start({});
  std::string text;
  win::driver::on_dialog("MESSAGEBOX", [&](win::HWND d) {
    text = win::GetDlgItemText(d, win::message_box_text_id);
    win::click_control(d, win::IDOK);
  });
  EXPECT_LT(run_and_wait(hwnd(), "no-such-program-here file", true), 0);
  EXPECT_EQ(text, "WinExec returned 2 \nno-such-program-here file");
}

}  // namespace
}  // namespace orv
