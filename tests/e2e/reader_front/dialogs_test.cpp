// The reader's dialogs, answered by the in-process driver of the headless backend.
#include "reader/frontend/dialogs.h"

#include <gtest/gtest.h>

#include "platform/win/test_driver.h"
#include "platform/win/win.h"
#include "resources/embedded.h"

namespace orv {
namespace {

namespace win = platform::win;

// Each test gets a freshly reset, headless window system. The program's resources are registered
// after that, and a failed ASSERT in SetUp keeps the test body from running without them.
class Dialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    win::reset_window_system();
    win::use_headless();
    ASSERT_GT(resources::register_program("winorv"), 0);
  }
  void TearDown() override { win::reset_window_system(); }
};

// Answers are reduced to int so that the 'y'/'n' boxes and the numbered ones share one table.
// Button 1 is Yes and 2 is No; Yes is 2 for PGPBOX and 3 for PEMBOX, not 1. Closing counts as No:
// KEEPBOX with -1 gives 'n', PEMBOX with -1 gives 0.
TEST_F(Dialogs, QuestionsAnswerAsTheirCallersExpect) {
  struct Row {
    const char* name;
    int button;  // 0: Enter, -1: closed
    std::function<int()> ask;
    int expected;
  } rows[] = {
      {"DELBOX", 1, [] { return int(ask_delete_box(0)); }, 'y'},
      {"DELBOX", 0, [] { return int(ask_delete_box(0)); }, 'y'},    // Yes is the default
      {"RECBOX", 0, [] { return int(ask_received_box(0)); }, 'n'},  // No is the default
      {"RECBOX", 1, [] { return int(ask_received_box(0)); }, 'y'},
      {"KEEPBOX", 2, [] { return int(ask_keep_box(0)); }, 'n'},
      {"KEEPBOX", -1, [] { return int(ask_keep_box(0)); }, 'n'},
      {"QUERYBOX", 0, [] { return ask_multimedia_box(0); }, 1},
      {"QUERYBOX", 2, [] { return ask_multimedia_box(0); }, 0},
      {"PGPBOX", 1, [] { return ask_pgp_box(0); }, 2},
      {"PGPBOX", 2, [] { return ask_pgp_box(0); }, 0},
      {"PEMBOX", 1, [] { return ask_pem_box(0); }, 3},
      {"PEMBOX", -1, [] { return ask_pem_box(0); }, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.name) + " " + std::to_string(r.button));
    std::string caption;
    int button = r.button;
    // The answer has to be in place before ask() runs, because ask() returns only once the box is
    // answered. The handler may hold caption by reference since caption outlives that call.
    win::driver::on_dialog(r.name, [&caption, button](win::HWND d) {
      caption = win::GetWindowText(d);
      // Enter is sent to the dialog, not to a button, so a row with 0 shows which button is the
      // default.
      if (button > 0)
        win::click_control(d, button);
      else if (button == 0)
        win::press_key(d, win::VK_RETURN, '\r');
      else
        win::close_window(d);
    });
    EXPECT_EQ(r.ask(), r.expected);
    EXPECT_FALSE(win::driver::stalled());
  }
}

TEST_F(Dialogs, CaptionsAndTexts) {
  const std::pair<const char*, const char*> captions[] = {
      {"DELBOX", "Delete messages?"},       {"RECBOX", "Move messages to Received folder?"},
      {"KEEPBOX", "Keep unread in inbox?"}, {"QUERYBOX", "Multi-Media"},
      {"PGPBOX", "Pretty  Good Privacy"},   {"PEMBOX", "Privacy  Enhanced Mail"},
      {"TOBOX", "Enter details"},           {"VERIFYBOX", "About to Send"},
  };
  for (const auto& [name, caption] : captions) {
    // The template is looked up by name without opening a box, and the caption must match exactly,
    // doubled blanks included.
    const win::DialogTemplate* t = win::find_dialog_template(name);
    ASSERT_NE(t, nullptr) << name;
    EXPECT_EQ(t->caption, caption);
  }
  EXPECT_EQ(win::find_dialog_template("TOBOX")->class_name, "ToBox");
  EXPECT_EQ(win::find_dialog_template("VERIFYBOX")->class_name, "VerifyBox");
}

TEST_F(Dialogs, EnterDetailsShowsAndReadsBackTheFields) {
  HeaderFields fields;
  fields.to = "ann@example.com";
  fields.subject = "Lunch";
  fields.copy = 1;
  fields.edit = 1;
  win::driver::on_dialog("TOBOX", [](win::HWND d) {
    EXPECT_EQ(win::GetDlgItemText(d, 140), "ann@example.com");
    EXPECT_EQ(win::GetDlgItemText(d, 141), "Lunch");
    EXPECT_EQ(win::IsDlgButtonChecked(d, 316), 1);
    EXPECT_EQ(win::IsDlgButtonChecked(d, 321), 2);  // grey while an edit value is set
    // Of these 100 characters only 79 come back in cc; the other 21 are dropped.
    win::set_edit_text(d, 142, std::string(100, 'c'));
    win::click_control(d, 304);
    win::click_control(d, 310);
  });
  EXPECT_EQ(enter_details(0, fields), 1);
  EXPECT_EQ(fields.cc, std::string(79, 'c'));
  EXPECT_EQ(fields.extended_mode, 1);
  EXPECT_EQ(fields.copy, 1);
  // edit went in as 1, was shown grey (2) and comes back as 2 without a click: the read-back
  // stores the check state, not the old value.
  EXPECT_EQ(fields.edit, 2);

  fields.to = "bob";
  win::driver::on_dialog("TOBOX", [](win::HWND d) {
    win::set_edit_text(d, 140, "changed");
    win::close_window(d);
  });
  EXPECT_EQ(enter_details(0, fields), 2);  // the close button is Cancel: nothing read
  EXPECT_EQ(fields.to, "bob");
  // Button 2 must give the same result as closing the box.
  win::driver::on_dialog("TOBOX", [](win::HWND d) { win::click_control(d, 2); });
  EXPECT_EQ(enter_details(0, fields), 2);
}

TEST_F(Dialogs, VerifySendResults) {
  HeaderFields fields;
  fields.to = "ann";
  // Each pair is the button clicked and the result, which is the same number. All rows share
  // fields, so (1, 1) must come first: it alone finds "ann", and its Send leaves "ann, cy" for the
  // later rows.
  const std::pair<int, int> rows[] = {{1, 1}, {2, 2}, {321, 321}, {322, 322}};
  for (auto [button, result] : rows) {
    win::driver::on_dialog("VERIFYBOX", [button](win::HWND d) {
      EXPECT_EQ(win::GetDlgItemText(d, 140), button == 1 ? "ann" : "ann, cy");
      win::set_edit_text(d, 140, "ann, cy");
      win::click_control(d, button);
    });
    EXPECT_EQ(verify_send(0, fields), result);
    EXPECT_EQ(fields.to, "ann, cy");  // only Send reads back
  }
}

}  // namespace
}  // namespace orv
