/*
 * Drives the mailcap editor's dialog without a screen and checks what it shows, returns and saves.
 * Each test hands run() a list of steps that act as a user would: pick a line, fill the edit
 * field, click a control. In these steps 101 is the list of types, 105 the list of the chosen
 * type's fields, 106 the edit field and 1 the button that applies it; 107 saves to a file, and 100
 * and 2 close the dialog with results 1 and 2. Saved files are read back and compared as mailcap
 * lines.
 */
#include "mime/mailcap_editor.h"

#include <gtest/gtest.h>

#include "mime/mailcap_database.h"
#include "mime/mailcap_writer.h"
#include "platform/win/test_driver.h"
#include "platform/win/win.h"
#include "resources/embedded.h"
#include "tests/mime/mime_test_support.h"

namespace {

namespace win = platform::win;
using win::driver::on_dialog;
using win::driver::then;

// Collects the lines of list `id` from the top down, so a test can compare both content and order
// at once. The fixed "New Entry" line is part of the result.
std::vector<std::string> lines(win::HWND d, int id) {
  std::vector<std::string> out;
  for (int i = 0; i < win::list_count(d, id); ++i) out.push_back(win::list_text(d, id, i));
  return out;
}

class MailcapEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    win::reset_window_system();
    win::use_headless();
    ASSERT_GT(resources::register_program("tarvplay"), 0);
    db = mime_test::mailcap_from(
        dir, "# comment\ntext/plain; more %s; test=true\nimage/*; xv %s; needsterminal\n");
  }
  // The window system is shared by the whole process, so it is reset after a test as well as
  // before, and no queued step or window reaches the next one.
  void TearDown() override { win::reset_window_system(); }

  // Runs the editor; `steps` run one after another, each once the previous one's messages have
  // been handled. The last step should end the dialog.
  int run(std::vector<std::function<void(win::HWND)>> steps) {
    // The steps are queued before the dialog exists, so they cannot capture its handle by value.
    // They share this cell instead, which the hook below fills when EDITBOX opens and each step
    // reads only when it runs.
    auto d = std::make_shared<win::HWND>(0);
    on_dialog("EDITBOX", [d](win::HWND h) { *d = h; });
    for (auto& s : steps) then([d, s] { s(*d); });
    // Returns only after the dialog has ended, which is what lets the tests' steps capture their
    // local variables by reference.
    return mime::run_mailcap_editor(0, db);
  }
  std::string help(win::HWND d) { return win::GetDlgItemText(d, 109); }

  orv_test::ScratchDir dir;
  mime::MailcapDatabase db;
};

TEST_F(MailcapEditorTest, OpensWithTheTypesBelowNewEntry) {
  std::vector<std::string> types;
  std::string first_help;
  EXPECT_EQ(run({[&](win::HWND d) {
              types = lines(d, 101);
              first_help = help(d);
              EXPECT_EQ(win::list_selection(d, 101), 0);
              win::click_control(d, 2);
            }}),
            2);
  EXPECT_EQ(types, (std::vector<std::string>{"New Entry", "image/*", "text/plain"}));
  EXPECT_EQ(first_help, "Select Media Type");
}

TEST_F(MailcapEditorTest, NewTypeWithCommandAndFieldIsSavedFirstAndReadsBack) {
  std::string saved = dir.file("saved.mailcap");
  std::vector<std::string> helps;
  // Each call records the help text left by the step before it, because messages are handled
  // between steps. The five calls below give the five texts expected at the end, in that order.
  auto note = [&](win::HWND d) { helps.push_back(help(d)); };
  int result = run({
      [&](win::HWND d) { win::select_list_line(d, 101, 1); },  // image/*
      [&](win::HWND d) {
        note(d);
        win::select_list_line(d, 101, 0);  // New Entry
      },
      [&](win::HWND d) {
        note(d);
        // The two trailing blanks are dropped: the next step finds the new type in the list as
        // plain "image/png", already selected.
        win::set_edit_text(d, 106, "image/png  ");
        win::click_control(d, 1);
      },
      [&](win::HWND d) {
        note(d);
        EXPECT_EQ(win::list_text(d, 101, win::list_selection(d, 101)), "image/png");
        EXPECT_EQ(lines(d, 105), (std::vector<std::string>{"New Entry"}));
        win::set_edit_text(d, 106, "display %s");
        win::click_control(d, 1);
      },
      [&](win::HWND d) { win::select_list_line(d, 105, 0); },
      [&](win::HWND d) {
        note(d);
        // A field takes two rounds through the same edit field: the name is applied first, then
        // the help text asks for the value of that name.
        win::set_edit_text(d, 106, "file-extension");
        win::click_control(d, 1);
      },
      [&](win::HWND d) {
        note(d);
        win::set_edit_text(d, 106, "png");
        win::click_control(d, 1);
      },
      [&](win::HWND d) {
        // The answer is set before the click, since the click is what asks for a file name.
        win::driver::answer_file_dialog(saved);
        win::click_control(d, 107);
      },
      [&](win::HWND d) { win::click_control(d, 100); },
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(helps, (std::vector<std::string>{
                       "Edit type name, double click to edit commands", "Enter new type name",
                       "Edit command string or select subtype", "Enter new subtype name",
                       "Enter command line for subtype file-extension"}));
  mime::MailcapDatabase back;
  ASSERT_TRUE(mime::load_mailcap_file(saved, back));
  ASSERT_EQ(back.entries.size(), 4u);
  EXPECT_EQ(mime::mailcap_line(back.entries[0]), "image/png; display %s; file-extension=png");
  // The new entry was saved in front of the others, so old entry i is found at i + 1.
  for (size_t i = 0; i < db.entries.size(); ++i)
    EXPECT_EQ(mime::mailcap_line(back.entries[i + 1]), mime::mailcap_line(db.entries[i]));
  EXPECT_EQ(db.entries.size(), 3u);  // the program's database is untouched
}

TEST_F(MailcapEditorTest, TypeNameUpdates) {
  std::string help_after_flag;
  int result = run({
      [&](win::HWND d) { win::select_list_line(d, 101, 2); },  // text/plain
      [&](win::HWND d) {
        win::set_edit_text(d, 106, "text/plain");  // the same name: nothing changes
        win::click_control(d, 1);
      },
      [&](win::HWND d) {
        EXPECT_EQ(lines(d, 101), (std::vector<std::string>{"New Entry", "image/*", "text/plain"}));
        // With this flag ticked while a type name is being edited, the rename in the next step is
        // refused: the list keeps "text/plain" and the help line asks for a type to be selected
        // first.
        win::click_control(d, 103);  // Needs Terminal
      },
      [&](win::HWND d) {
        win::set_edit_text(d, 106, "text/x-other");
        win::click_control(d, 1);
      },
      [&](win::HWND d) {
        help_after_flag = help(d);
        EXPECT_EQ(win::list_text(d, 101, 2), "text/plain");
        // The second click takes the flag back, after which the same rename goes through and the
        // saved line carries no needsterminal.
        win::click_control(d, 103);
      },
      [&](win::HWND d) {
        win::set_edit_text(d, 106, "text/x-other");
        win::click_control(d, 1);
      },
      [&](win::HWND d) {
        EXPECT_EQ(win::list_text(d, 101, 2), "text/x-other");
        EXPECT_EQ(win::GetDlgItemText(d, 106), "text/x-other");
        win::driver::answer_file_dialog(dir.file("renamed"));
        win::click_control(d, 107);
      },
      [&](win::HWND d) { win::click_control(d, 2); },
  });
  EXPECT_EQ(result, 2);
  EXPECT_EQ(help_after_flag, "Select type before 'needs terminal' or 'copious output'");
  mime::MailcapDatabase back;
  ASSERT_TRUE(mime::load_mailcap_file(dir.file("renamed"), back));
  // Only the name has changed: the entry keeps its place after the comment, its command and its
  // test. The file was written by the save step, so closing with 2 does not undo it.
  EXPECT_EQ(mime::mailcap_line(back.entries.at(1)), "text/x-other; more %s; test=true");
}

TEST_F(MailcapEditorTest, OkWithoutSaveWritesNothing) {
  int result = run({
      [&](win::HWND d) { win::select_list_line(d, 101, 0); },
      [&](win::HWND d) {
        win::set_edit_text(d, 106, "audio/basic");
        win::click_control(d, 1);
      },
      [&](win::HWND d) { win::click_control(d, 100); },
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(db.entries.size(), 3u);  // the new entry lived only in the dialog's copy
  EXPECT_FALSE(win::driver::stalled());
}

TEST_F(MailcapEditorTest, FieldValuesAndTheTest) {
  std::string saved = dir.file("fields");
  int result = run({
      [&](win::HWND d) { win::double_click_list_line(d, 101, 2); },  // text/plain's command
      [&](win::HWND d) {
        EXPECT_EQ(lines(d, 105), (std::vector<std::string>{"New Entry", "test"}));
        // The command appears with the space that followed the semicolon in the file, as the
        // reader keeps it.
        EXPECT_EQ(win::GetDlgItemText(d, 106), " more %s");
        win::double_click_list_line(d, 105, 1);
      },
      [&](win::HWND d) {
        EXPECT_EQ(win::GetDlgItemText(d, 106), "true");
        win::set_edit_text(d, 106, "");  // an empty test removes it
        win::click_control(d, 1);
      },
      [&](win::HWND d) {
        win::driver::answer_file_dialog(saved);
        win::click_control(d, 107);
      },
      [&](win::HWND d) { win::click_control(d, 100); },
  });
  EXPECT_EQ(result, 1);
  mime::MailcapDatabase back;
  ASSERT_TRUE(mime::load_mailcap_file(saved, back));
  // An emptied test leaves no "test=" behind in the saved line.
  EXPECT_EQ(mime::mailcap_line(back.entries.at(1)), "text/plain; more %s");
}

}  // namespace
