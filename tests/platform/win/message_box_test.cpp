// Message boxes: the buttons each style shows, the default button, closing rules, answers by
// the driver.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/win/win_test_fixture.h"

namespace platform::win {
namespace {

using MessageBoxTest = HeadlessTest;

// Holds what look_then read from a message box, for checking after MessageBox has returned.
// buttons keeps the ids in child order, and default_button stays 0 if no button carries the
// default style.
struct Shown {
  std::string caption;
  std::string text;
  std::vector<int> buttons;
  int default_button = 0;
};

// Records the box as shown, then does `act` on it.
void look_then(Shown& shown, std::function<void(HWND)> act) {
  // The handler runs after look_then has returned, so act is copied. shown is held by reference
  // and must live until the MessageBox call is over.
  driver::on_dialog("MESSAGEBOX", [&shown, act](HWND box) {
    const Window* w = find_window(box);
    shown.caption = w->caption;
    shown.text = GetDlgItemText(box, message_box_text_id);
    for (HWND h : w->children) {
      const Window* c = find_window(h);
      if (c->control != ControlKind::push_button) continue;
      shown.buttons.push_back(c->id);
      if (c->control_style & style::default_button) shown.default_button = c->id;
    }
    // This comes last because act may close the box, and its children have to be read while they
    // still exist.
    act(box);
  });
}

TEST_F(MessageBoxTest, ButtonsAndDefaultsOfEachStyle) {
  struct Row {
    unsigned flags;
    std::vector<int> buttons;
    int default_button;
  };
  // MB_DEFBUTTON flags choose by position: the second button is No in a Yes/No box but Retry in
  // Abort/Retry/Ignore. Without such a flag the first button is the default, and the icon flag
  // changes nothing here.
  const Row rows[] = {
      {MB_OK, {IDOK}, IDOK},
      {MB_OKCANCEL, {IDOK, IDCANCEL}, IDOK},
      {MB_YESNO | MB_DEFBUTTON2, {IDYES, IDNO}, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, {IDYES, IDNO, IDCANCEL}, IDCANCEL},
      {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}, IDRETRY},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2 | MB_ICONHAND, {IDABORT, IDRETRY, IDIGNORE}, IDRETRY},
  };
  for (const Row& row : rows) {
    // Each row needs a fresh record, since look_then appends to buttons.
    Shown shown;
    // Enter answers with the default button.
    look_then(shown, [](HWND box) { press_key(box, VK_RETURN, '\r'); });
    EXPECT_EQ(MessageBox(0, "Question?", "Trace", row.flags), row.default_button) << row.flags;
    EXPECT_EQ(shown.buttons, row.buttons) << row.flags;
    EXPECT_EQ(shown.default_button, row.default_button) << row.flags;
    EXPECT_EQ(shown.caption, "Trace");
    EXPECT_EQ(shown.text, "Question?");
  }
}

TEST_F(MessageBoxTest, AnsweredByTheDriverAndCaptionDefault) {
  driver::answer_message_box(IDNO);
  EXPECT_EQ(MessageBox(0, "Keep?", "Trace", MB_YESNO), IDNO);
  Shown shown;
  look_then(shown, [](HWND box) { click_control(box, IDOK); });
  // An empty caption is replaced by "Error", while the text keeps its line break.
  EXPECT_EQ(MessageBox(0, "WinExec returned 2 \nprog", "", MB_OK), IDOK);
  EXPECT_EQ(shown.caption, "Error");
  EXPECT_EQ(shown.text, "WinExec returned 2 \nprog");
}

TEST_F(MessageBoxTest, ClosingAnswersCancelOrOkAndAQuestionCannotBeClosedAway) {
  struct Row {
    unsigned flags;
    int closed_answer;  // 0: refused, then No is clicked
  };
  // Escape answers OK when that is the sole button and Cancel when there is one. A Yes/No box has
  // neither, so it stays open.
  const Row rows[] = {{MB_OK, IDOK}, {MB_OKCANCEL, IDCANCEL}, {MB_YESNO, 0}};
  for (const Row& row : rows) {
    bool still_open_after_close = false;
    driver::on_dialog("MESSAGEBOX", [&](HWND box) {
      press_key(box, VK_ESCAPE, 27);
      // The check waits for a later step so that the box can act on Escape first.
      driver::then([&, box] {
        still_open_after_close = IsWindow(box);
        // A box that stayed open needs a real answer, or MessageBox would not return.
        if (still_open_after_close) click_control(box, IDNO);
      });
    });
    int answer = MessageBox(0, "x", "c", row.flags);
    if (row.closed_answer) {
      EXPECT_EQ(answer, row.closed_answer) << row.flags;
      EXPECT_FALSE(still_open_after_close) << row.flags;
    } else {
      EXPECT_EQ(answer, IDNO);
      EXPECT_TRUE(still_open_after_close);
    }
    // Clears the driver so that nothing set up for this row carries over to the next.
    driver::reset();
  }
}

TEST_F(MessageBoxTest, OwnerIsDisabledWhileTheBoxIsUp) {
  add_templates("dialog MAIN 20 3 \"m\"\nend\n");
  HWND main = CreateDialog("MAIN", 0);
  bool owner_enabled_inside = true;
  driver::on_dialog("MESSAGEBOX", [&](HWND box) {
    // Must be read before the click, because the owner is enabled again by the time MessageBox
    // returns.
    owner_enabled_inside = IsWindowEnabled(main);
    click_control(box, IDOK);
  });
  MessageBox(main, "Could not open mailbox", "Trace", MB_OK);
  EXPECT_FALSE(owner_enabled_inside);
  EXPECT_TRUE(IsWindowEnabled(main));
}

TEST_F(MessageBoxTest, QuittingProgramGetsZero) {
  // The quit is pending before the box is asked for, so no driver answer is needed and the result
  // is 0, which is no button's id.
  PostQuitMessage(0);
  EXPECT_EQ(MessageBox(0, "x", "c", MB_OK), 0);
}

}  // namespace
}  // namespace platform::win
