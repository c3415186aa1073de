// A dialog driven end to end through the headless backend: opened from its template, fields set
// and buttons clicked by the driver, the EndDialog value and the fields read back.

#include <gtest/gtest.h>

#include <string>

#include "platform/win/test_driver.h"
#include "platform/win/win.h"

namespace platform::win {
namespace {

// The default button has the id 310 and not IDOK, and the procedure below handles only 310 and
// IDCANCEL. Enter therefore closes this dialog through the default mark alone.
constexpr const char* kTemplates = R"(
dialog TOBOX 64 10 "Enter details"
  class ToBox
  static -1   2 1 10 1 "To:"
  edit   140 12 1 50 1 limit=79
  static -1   2 2 10 1 "Subject:"
  edit   141 12 2 50 1 limit=79
  static -1   2 3 10 1 "Cc:"
  edit   142 12 3 50 1 limit=79
  check  304  2 5 18 1 "Extended Mode"
  check  316 22 5 10 1 "Copy"
  check  321 34 5 10 1 "Edit" threestate
  button 310 40 8 10 1 "Ok" default
  button 2   52 8 10 1 "Cancel"
end
)";

struct HeaderFields {
  std::string to, subject, cc;
  int extended = 0, copy = 0, edit = 0;
};

// The dialog procedure as a program writes it.
DialogProc to_box(HeaderFields& fields) {
  return [&fields](HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
      case WM_INITDIALOG:
        SetDlgItemText(dialog, 140, fields.to);
        SetDlgItemText(dialog, 141, fields.subject);
        SetDlgItemText(dialog, 142, fields.cc);
        CheckDlgButton(dialog, 316, fields.copy);
        // A non-zero value is shown as grey, state 2, and not as the number stored: edit = 1 comes
        // up as 2.
        if (fields.edit) CheckDlgButton(dialog, 321, 2);
        return true;
      case WM_COMMAND:
        if (command_id(wparam) == 310) {
          // The controls are read before EndDialog, while the dialog still exists.
          fields.to = GetDlgItemText(dialog, 140, 79);
          fields.subject = GetDlgItemText(dialog, 141, 79);
          fields.cc = GetDlgItemText(dialog, 142, 79);
          fields.extended = IsDlgButtonChecked(dialog, 304);
          fields.copy = IsDlgButtonChecked(dialog, 316);
          fields.edit = IsDlgButtonChecked(dialog, 321);
          EndDialog(dialog, 1);
          return true;
        }
        if (command_id(wparam) == IDCANCEL) {
          EndDialog(dialog, 2);
          return true;
        }
        return false;
      default:
        return false;
    }
  };
}

class DialogEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    // The window system is shared by the tests, so windows and handlers of an earlier test must be
    // gone before the templates are registered.
    reset_window_system();
    use_headless();
    std::string error;
    ASSERT_GT(register_templates(kTemplates, "test", &error), 0) << error;
  }
};

TEST_F(DialogEndToEnd, FieldsSetAndOkReadBack) {
  HeaderFields fields;
  fields.subject = "Lunch";
  fields.edit = 1;
  std::string shown_subject;
  int shown_edit = -1;
  // The handler runs inside DialogBox, after WM_INITDIALOG has filled the controls. What it reads
  // first is therefore what a user would see on opening.
  driver::on_dialog("TOBOX", [&](HWND d) {
    shown_subject = GetDlgItemText(d, 141);
    shown_edit = IsDlgButtonChecked(d, 321);
    EXPECT_TRUE(set_edit_text(d, 140, "bob@example.com"));
    EXPECT_TRUE(click_control(d, 304));
    EXPECT_TRUE(click_control(d, 321));  // grey -> unchecked
    EXPECT_TRUE(click_control(d, 310));
  });
  int result = DialogBox("TOBOX", 0, to_box(fields));
  EXPECT_EQ(result, 1);
  EXPECT_EQ(shown_subject, "Lunch");
  EXPECT_EQ(shown_edit, 2);
  EXPECT_EQ(fields.to, "bob@example.com");
  EXPECT_EQ(fields.subject, "Lunch");
  EXPECT_EQ(fields.extended, 1);
  // The box went from grey to unchecked with one click, so the 1 stored at the start comes back as
  // 0.
  EXPECT_EQ(fields.edit, 0);
  EXPECT_FALSE(driver::stalled());
  // No window may be left open once the modal call has returned.
  EXPECT_TRUE(top_level_windows().empty());
}

TEST_F(DialogEndToEnd, CloseButtonAnswersCancel) {
  HeaderFields fields;
  fields.to = "kept";
  driver::on_dialog("TOBOX", [](HWND d) {
    set_edit_text(d, 140, "changed");
    // Closing reaches the procedure as IDCANCEL, which ends the dialog with 2 and copies nothing.
    // The changed text is lost with the dialog.
    close_window(d);
  });
  EXPECT_EQ(DialogBox("TOBOX", 0, to_box(fields)), 2);
  EXPECT_EQ(fields.to, "kept");
}

TEST_F(DialogEndToEnd, EnterPressesTheDefaultButton) {
  HeaderFields fields;
  driver::on_dialog("TOBOX", [](HWND d) {
    type_text(d, "al");  // the first edit has the focus
    // The typed text and the key are handled in order, so "al" is in the edit before the button
    // reads it.
    press_key(d, VK_RETURN, '\r');
  });
  EXPECT_EQ(DialogBox("TOBOX", 0, to_box(fields)), 1);
  EXPECT_EQ(fields.to, "al");
}

TEST_F(DialogEndToEnd, UnansweredDialogStallsInsteadOfHanging) {
  HeaderFields fields;
  // No handler is registered, so nothing can end the dialog. The result -1 cannot come from the
  // procedure, which ends with 1 or 2.
  EXPECT_EQ(DialogBox("TOBOX", 0, to_box(fields)), -1);
  EXPECT_TRUE(driver::stalled());
}

}  // namespace
}  // namespace platform::win
