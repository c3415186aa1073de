// Controls as a user and a program see them: list boxes, edits, check boxes, radio groups,
// refusals of hidden and disabled controls, and the dialog keyboard.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/win/win_test_fixture.h"

namespace platform::win {
namespace {

// One dialog with a control of each kind; the tests refer to the ids, so changing an id, a size or
// the order affects them. "group" on a radio button starts a new group, which makes 407, 409 and
// 415 one group and 500 another. An '&' marks the letter that works with Alt. The order of the
// lines is also the Tab order, with edit 140 the first control to take the focus and button 2 the
// last.
constexpr const char* kTemplates = R"(
dialog BOX 60 20 "Controls"
  static -1     1  1 10 1 "&Name:"
  edit   140   12  1 20 1 limit=5
  edit   141   12  2 20 1 readonly
  edit   142   12  3 20 1 password
  list   402    1  5 20 5 "" sorted
  list   403   22  5 20 5
  list   406   43  5 15 5 "" nosel
  list   408   43 14 16 3 "" multicolumn
  check  304    1 11 12 1 "&Extended"
  check  321   14 11 12 1 "E&dit" threestate
  radio  407    1 12 10 1 "Mixed" group
  radio  409   12 12 10 1 "Parallel"
  radio  415   23 12 10 1 "Alternate"
  radio  500   34 12 10 1 "Other" group
  button 310    1 18 10 1 "&Ok" default
  button 320   12 18 10 1 "Hidden" hidden
  button 330   23 18 10 1 "Off" disabled
  button 2     34 18 10 1 "Cancel"
end
)";

// One WM_COMMAND as the dialog procedure received it: the control's id and its notification code.
struct Notice {
  int id;
  int code;
};

// Opens BOX for each test and records every WM_COMMAND it gets. Notifications pass through the
// message loop, so a test reads them with delivered(), which runs the loop first.
class ControlsTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    // The templates must be registered before CreateDialog can find BOX by name.
    add_templates(kTemplates);
    box = CreateDialog("BOX", 0, [this](HWND, UINT m, WPARAM w, LPARAM) {
      if (m == WM_COMMAND) notices.push_back({command_id(w), command_notification(w)});
      return m == WM_COMMAND;
    });
    ASSERT_NE(box, 0);
    // Handles the messages left from creation, so that a test starts with an empty queue.
    run_pending_messages();
  }
  // Reads the list through its public calls. For an id that is no control the count is -1, and the
  // result is empty.
  std::vector<std::string> lines(int id) {
    std::vector<std::string> out;
    for (int i = 0; i < list_count(box, id); ++i) out.push_back(list_text(box, id, i));
    return out;
  }
  // The notifications since the last call, after the loop has delivered them.
  std::vector<std::pair<int, int>> delivered() {
    run_pending_messages();
    // Notice has no comparison operator, so the entries are copied into pairs that EXPECT_EQ can
    // compare.
    std::vector<std::pair<int, int>> out;
    for (auto n : notices) out.emplace_back(n.id, n.code);
    notices.clear();
    return out;
  }
  using Pairs = std::vector<std::pair<int, int>>;

  HWND box = 0;
  // Grows until delivered() or a test clears it.
  std::vector<Notice> notices;
};

TEST_F(ControlsTest, SortedListInsertsInOrderAndKeepsTheSelectedLine) {
  // The order ignores case first and puts the capital ahead among equals: "Apple" is added last
  // yet lands before "apple". '<' sorts before the letters.
  for (const char* line : {"pear", "apple", "zebra", "Mango", "<New Mail>", "mango", "Apple"}) {
    list_add(box, 402, line);
  }
  EXPECT_EQ(lines(402), (std::vector<std::string>{"<New Mail>", "Apple", "apple", "Mango", "mango",
                                                  "pear", "zebra"}));
  ASSERT_TRUE(list_select(box, 402, 5));  // pear
  list_add(box, 402, "banana");
  EXPECT_EQ(list_text(box, 402, list_selection(box, 402)), "pear");
  list_delete(box, 402, 0);
  EXPECT_EQ(list_text(box, 402, list_selection(box, 402)), "pear");
  list_delete(box, 402, list_selection(box, 402));
  EXPECT_EQ(list_selection(box, 402), -1);
  EXPECT_EQ(list_find_exact(box, 402, "zebra"), 5);
  EXPECT_EQ(list_find_exact(box, 402, "zeb"), -1);
}

TEST_F(ControlsTest, UnsortedListInsertReplaceAndReset) {
  list_add(box, 403, "b");
  EXPECT_EQ(list_insert(box, 403, 0, "a"), 0);
  // Position -1 appends, and the return value is the place the line got.
  EXPECT_EQ(list_insert(box, 403, -1, "c"), 2);
  list_select(box, 403, 1);
  // Inserting above the selected "b" moves the selection from 1 to 2.
  EXPECT_EQ(list_insert(box, 403, 0, "New"), 0);
  EXPECT_EQ(list_selection(box, 403), 2);
  EXPECT_TRUE(list_replace(box, 403, 2, "B"));
  EXPECT_EQ(lines(403), (std::vector<std::string>{"New", "a", "B", "c"}));
  EXPECT_FALSE(list_replace(box, 403, 9, "x"));
  // Four lines are numbered 0 to 3, so 4 is refused.
  EXPECT_FALSE(list_select(box, 403, 4));
  list_reset(box, 403);
  EXPECT_EQ(list_count(box, 403), 0);
  EXPECT_EQ(list_selection(box, 403), -1);
  EXPECT_EQ(list_count(box, 999), -1);
}

TEST_F(ControlsTest, ProvidedListLines) {
  for (const char* line : {"a", "b", "c", "d"}) list_add(box, 403, line);
  // The last of four lines is selected so that the change to two provided lines must pull the
  // selection back, from 3 to 1.
  list_select(box, 403, 3);
  auto numbered = [](std::size_t i) { return "n" + std::to_string(i); };
  EXPECT_TRUE(list_provide(box, 403, 2, 2, numbered));
  EXPECT_EQ(list_count(box, 403), 2);
  EXPECT_EQ(list_text(box, 403, 1), "n1");
  EXPECT_EQ(list_find_exact(box, 403, "n1"), 1);
  EXPECT_EQ(list_selection(box, 403), 1) << "kept inside the shorter list";
  EXPECT_FALSE(list_replace(box, 403, 0, "x")) << "the program's lines are not ours to change";
  EXPECT_FALSE(list_delete(box, 403, 0));
  EXPECT_FALSE(list_provide(box, 402, 2, 2, numbered)) << "a sorted list keeps its own order";
  // The provided lines are dropped and not copied, so the new line is number 0 and the only one.
  EXPECT_EQ(list_add(box, 403, "kept"), 0) << "adding a line makes it a list of kept lines";
  EXPECT_EQ(lines(403), (std::vector<std::string>{"kept"}));
}

TEST_F(ControlsTest, ListClicksNotifyOnlyOnChange) {
  for (const char* line : {"one", "two", "three"}) list_add(box, 403, line);
  EXPECT_TRUE(select_list_line(box, 403, 1));
  // The second click on the same line succeeds but changes nothing, so only one notification is
  // expected for the two.
  EXPECT_TRUE(select_list_line(box, 403, 1));
  EXPECT_EQ(delivered(), (Pairs{{403, LBN_SELCHANGE}}));
  // The double click moves the selection from 1 to 2, and that change is reported before the
  // double click.
  EXPECT_TRUE(double_click_list_line(box, 403, 2));
  EXPECT_EQ(delivered(), (Pairs{{403, LBN_SELCHANGE}, {403, LBN_DBLCLK}}));
  EXPECT_FALSE(select_list_line(box, 403, 3));
  // A list that keeps no selection tells nothing of a click.
  list_add(box, 406, "info");
  EXPECT_TRUE(select_list_line(box, 406, 0));
  EXPECT_EQ(list_selection(box, 406), -1);
  EXPECT_EQ(delivered(), Pairs{});
}

TEST_F(ControlsTest, EditsLimitReadOnlyAndProgramChanges) {
  // Text over the limit is cut to fit, and the call still succeeds.
  EXPECT_TRUE(set_edit_text(box, 140, "abcdefgh"));
  EXPECT_EQ(GetDlgItemText(box, 140), "abcde");
  EXPECT_EQ(GetDlgItemText(box, 140, 3), "abc");
  EXPECT_FALSE(set_edit_text(box, 141, "x")) << "read-only";
  EXPECT_TRUE(SetDlgItemText(box, 141, "shown")) << "the program may still set it";
  EXPECT_EQ(delivered(), (Pairs{{140, EN_CHANGE}})) << "only the user's change notifies";
  // A limit of 0 means no limit.
  edit_limit_text(box, 140, 0);
  EXPECT_TRUE(set_edit_text(box, 140, "abcdefgh"));
  EXPECT_EQ(GetDlgItemText(box, 140), "abcdefgh");
}

TEST_F(ControlsTest, TypingIntoEditsWithTheKeyboard) {
  SetFocus(GetDlgItem(box, 140));
  type_text(box, "abcdefg");  // limit 5
  run_pending_messages();
  EXPECT_EQ(GetDlgItemText(box, 140), "abcde");
  // Two steps left from the end of "abcde" put the caret after "c", which Backspace then erases.
  // That also leaves room under the limit for the "X" typed later.
  press_key(box, VK_LEFT);
  press_key(box, VK_LEFT);
  press_key(box, VK_BACK, 8);
  type_text(box, "");
  run_pending_messages();
  EXPECT_EQ(GetDlgItemText(box, 140), "abde");
  press_key(box, VK_HOME);
  press_key(box, VK_DELETE);
  type_text(box, "X");
  run_pending_messages();
  EXPECT_EQ(GetDlgItemText(box, 140), "Xbde");
}

// Typed UTF-8 arrives a byte at a time; the caret, the erasing keys and the limit go by
// characters.
TEST_F(ControlsTest, EditsTakeUtf8ByCharacters) {
  SetFocus(GetDlgItem(box, 140));
  type_text(box,
            "Gr\xC3\xBC\xC3\x9F"
            "e!");  // "Grüße!", limit 5
  run_pending_messages();
  // The limit of 5 counts characters: this text has 7 bytes and still fits, and only the "!" is
  // turned away.
  EXPECT_EQ(GetDlgItemText(box, 140), "Grüße");
  press_key(box, VK_LEFT);
  press_key(box, VK_BACK, 8);  // the ß, both its bytes
  type_text(box, "");
  run_pending_messages();
  EXPECT_EQ(GetDlgItemText(box, 140), "Grüe");
  press_key(box, VK_LEFT);
  press_key(box, VK_DELETE);  // the ü
  type_text(box, "\xC3\xB6");
  run_pending_messages();
  EXPECT_EQ(GetDlgItemText(box, 140), "Gröe");
  // The size given here counts bytes. Three bytes would take "G", "r" and half of the "ö", so the
  // result stops after two.
  EXPECT_EQ(GetDlgItemText(box, 140, 3), "Gr") << "cut before the character, not in it";
  EXPECT_TRUE(set_edit_text(box, 140, "日本語のメール"));
  EXPECT_EQ(GetDlgItemText(box, 140), "日本語のメ");
}

TEST_F(ControlsTest, CheckBoxesCycleThroughTheirStates) {
  struct Row {
    int id;
    std::vector<int> states_after_clicks;
  };
  // Both start unchecked. The plain box alternates between 1 and 0, while the three-state box
  // passes through 2, the grey state, before it returns to 0.
  for (const Row& row : {Row{304, {1, 0, 1}}, Row{321, {1, 2, 0, 1}}}) {
    CheckDlgButton(box, row.id, 0);
    for (std::size_t i = 0; i < row.states_after_clicks.size(); ++i) {
      ASSERT_TRUE(click_control(box, row.id));
      EXPECT_EQ(IsDlgButtonChecked(box, row.id), row.states_after_clicks[i])
          << "box " << row.id << " click " << i + 1;
    }
  }
  EXPECT_TRUE(CheckDlgButton(box, 304, 2));
  EXPECT_EQ(IsDlgButtonChecked(box, 304), 1) << "a two-state box has no grey state";
}

TEST_F(ControlsTest, RadioButtonsClearTheirGroupOnly) {
  click_control(box, 500);
  click_control(box, 407);
  click_control(box, 415);
  EXPECT_EQ(IsDlgButtonChecked(box, 407), 0);
  EXPECT_EQ(IsDlgButtonChecked(box, 415), 1);
  EXPECT_EQ(IsDlgButtonChecked(box, 500), 1) << "another group";
  // Checks 409 and clears the others from 407 to 415. It is the program's change, so the
  // notifications expected below come from the three clicks alone.
  EXPECT_TRUE(CheckRadioButton(box, 407, 415, 409));
  EXPECT_EQ(IsDlgButtonChecked(box, 409), 1);
  EXPECT_EQ(IsDlgButtonChecked(box, 415), 0);
  EXPECT_EQ(delivered(), (Pairs{{500, BN_CLICKED}, {407, BN_CLICKED}, {415, BN_CLICKED}}));
}

TEST_F(ControlsTest, HiddenDisabledAndWrongKindsAreRefused) {
  EXPECT_FALSE(click_control(box, 320));
  EXPECT_FALSE(click_control(box, 330));
  EXPECT_FALSE(click_control(box, 140)) << "an edit is not clicked";
  EXPECT_FALSE(click_control(box, 999));
  EXPECT_FALSE(set_edit_text(box, 402, "x"));
  ShowWindow(GetDlgItem(box, 320), SW_SHOW);
  EXPECT_TRUE(click_control(box, 320));
  // Button 310 stays enabled itself; the state of the dialog around it is enough to refuse the
  // click.
  EnableWindow(box, false);
  EXPECT_FALSE(click_control(box, 310)) << "a disabled dialog's controls";
  EnableWindow(box, true);
  ShowWindow(box, SW_MINIMIZE);
  EXPECT_FALSE(click_control(box, 310)) << "a minimized dialog's controls";
  ShowWindow(box, SW_RESTORE);
  EXPECT_TRUE(click_control(box, 310));
}

TEST_F(ControlsTest, DialogKeyboard) {
  struct Row {
    const char* what;
    std::vector<std::pair<int, unsigned>> keys;  // key, modifiers
    int focus_after;
    Pairs notices;
  };
  // The rows share one dialog, but each sets the focus first and delivered() empties the record,
  // so a row sees only its own notifications. Shift-Tab from 140, the first stop, wraps to button
  // 2, the last.
  std::vector<Row> rows = {
      {"first edit has the focus", {}, 140, {}},
      {"Tab skips statics, read-only edits take focus", {{VK_TAB, 0}}, 141, {}},
      {"Shift-Tab wraps backwards", {{VK_TAB, KEY_SHIFT}}, 2, {}},
      {"Tab skips hidden and disabled", {{VK_TAB, 0}}, 2, {}},
      {"Enter presses the default button", {{VK_RETURN, 0}}, 140, {{310, BN_CLICKED}}},
      {"Esc is Cancel", {{VK_ESCAPE, 0}}, 140, {{IDCANCEL, BN_CLICKED}}},
      {"Alt and a letter clicks", {{'E', KEY_ALT}}, 304, {{304, BN_CLICKED}}},
      {"a label's letter focuses the next control", {{'N', KEY_ALT}}, 140, {}},
  };
  for (const Row& row : rows) {
    SetFocus(GetDlgItem(box, 140));
    // This row is recognised by the start of its description, so rewording it there would change
    // where it begins. From 310, Tab has to pass the hidden 320 and the disabled 330 to reach 2.
    if (std::string(row.what).rfind("Tab skips hidden", 0) == 0) SetFocus(GetDlgItem(box, 310));
    for (auto [key, modifiers] : row.keys) press_key(box, key, 0, modifiers);
    EXPECT_EQ(delivered(), row.notices) << row.what;
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), row.focus_after) << row.what;
  }
}

TEST_F(ControlsTest, KeysInAFocusedListAndEnterAsDoubleClick) {
  for (const char* line : {"a", "b", "c", "d", "e", "f", "g"}) list_add(box, 403, line);
  SetFocus(GetDlgItem(box, 403));
  press_key(box, VK_DOWN);
  press_key(box, VK_DOWN);
  press_key(box, VK_END);
  press_key(box, VK_UP);
  run_pending_messages();
  EXPECT_EQ(list_selection(box, 403), 5);
  EXPECT_LE(find_window(GetDlgItem(box, 403))->top_line, 5);
  EXPECT_GT(find_window(GetDlgItem(box, 403))->top_line, 0) << "scrolled to show the selection";
  // Drops what the movement keys reported, so that only the effect of Enter is compared. In a
  // focused list Enter counts as a double click and does not press the default button.
  notices.clear();
  press_key(box, VK_RETURN);
  EXPECT_EQ(delivered(), (Pairs{{403, LBN_DBLCLK}}));
  // Scrolling stops when the last line is at the bottom, 7 - 5 = 2, and leaves the selection
  // alone.
  EXPECT_TRUE(scroll_list(box, 403, 100));
  EXPECT_EQ(find_window(GetDlgItem(box, 403))->top_line, 2);
  EXPECT_EQ(list_selection(box, 403), 5);
}

// A multi-column list of 3 rows with columns of 7 cells shows two whole columns: moving down
// past them scrolls a whole column, so that every name stays in its column.
TEST_F(ControlsTest, AMultiColumnListScrollsByColumns) {
  for (const char* line :
       {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten", "eleven"})
    list_add(box, 408, line);
  const Window* list = find_window(GetDlgItem(box, 408));
  EXPECT_EQ(list_columns(*list).column_width, 8);  // "eleven" and two blanks
  // The list is 16 cells wide and 16 / 8 = 2, so two columns of three rows show 6 lines at a time.
  EXPECT_EQ(list_columns(*list).whole_columns, 2);
  SetFocus(GetDlgItem(box, 408));
  const struct {
    int select;
    int top_line;
  } steps[] = {{0, 0}, {5, 0}, {6, 3}, {7, 3}, {10, 6}, {2, 0}, {4, 0}, {9, 6}};
  for (const auto& step : steps) {
    ASSERT_TRUE(list_select(box, 408, step.select));
    EXPECT_EQ(list->top_line, step.top_line) << "line " << step.select;
  }
  press_key(box, VK_HOME);
  for (int i = 0; i < 6; ++i) press_key(box, VK_DOWN);
  run_pending_messages();
  EXPECT_EQ(list_selection(box, 408), 6);
  EXPECT_EQ(list->top_line, 3);
}

// Characters typed in a list reach its owner as WM_CHARTOITEM, except the dialog's own keys.
TEST_F(ControlsTest, CharactersTypedInAListGoToItsOwner) {
  std::vector<int> typed;
  HWND owner = CreateDialog("BOX", 0, [&typed](HWND, UINT m, WPARAM w, LPARAM) {
    // For WM_CHARTOITEM the two halves of the word parameter hold other things than in WM_COMMAND:
    // command_id() yields the character, and command_notification() the id of the list.
    if (m == WM_CHARTOITEM && command_notification(w) == 403) typed.push_back(command_id(w));
    return m == WM_CHARTOITEM;
  });
  ASSERT_NE(owner, 0);
  list_add(owner, 403, "a");
  SetFocus(GetDlgItem(owner, 403));
  // Enter and Tab belong to the dialog and must not reach the owner; neither must Alt+D, the
  // letter of check box 321.
  type_text(owner, "j/ \r\t");
  press_key(owner, 'D', 'd', KEY_ALT);
  run_pending_messages();
  EXPECT_EQ(typed, (std::vector<int>{'j', '/', ' '}));
}

TEST_F(ControlsTest, AScreenResizeIsPostedToTopLevelWindows) {
  std::vector<std::pair<int, int>> sizes;
  HWND owner = CreateDialog("BOX", 0, [&sizes](HWND, UINT m, WPARAM, LPARAM l) {
    if (m == WM_DISPLAYCHANGE)
      sizes.emplace_back(low_word(static_cast<std::uintptr_t>(l)),
                         high_word(static_cast<std::uintptr_t>(l)));
    return m == WM_DISPLAYCHANGE;
  });
  ASSERT_NE(owner, 0);
  EXPECT_EQ(GetScreenSize().rows, 0);  // headless: no screen
  set_screen_size(30, 100);
  set_screen_size(30, 100);  // no change, no message
  run_pending_messages();
  EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{100, 30}}));
  EXPECT_EQ(GetScreenSize().columns, 100);
}

TEST_F(ControlsTest, WithoutADefaultButtonEnterIsIdOk) {
  // Neither button 100 nor any other control is marked default or has the id IDOK, yet Enter must
  // still produce IDOK and must not click button 100.
  add_templates("dialog LOGIN 30 4 \"l\"\n edit 140 1 1 10 1\n button 100 1 3 6 1 \"Ok\"\nend\n");
  std::vector<int> ids;
  HWND login = CreateDialog("LOGIN", 0, [&](HWND, UINT m, WPARAM w, LPARAM) {
    if (m == WM_COMMAND) ids.push_back(command_id(w));
    return true;
  });
  press_key(login, VK_RETURN);
  run_pending_messages();
  EXPECT_EQ(ids, std::vector<int>{IDOK});
}

}  // namespace
}  // namespace platform::win

namespace platform::win {
namespace {

TEST_F(ControlsTest, FocusComesBackAfterAModalDialogAndTheZOrderFollows) {
  add_templates("dialog ASK 20 3 \"a\"\n button 1 1 1 6 1 \"OK\" default\nend\n");
  // A control other than the first edit has the focus, so that the check at the end can tell a
  // restored focus from a newly set one.
  SetFocus(GetDlgItem(box, 304));
  HWND asked = 0;
  std::vector<HWND> order_inside;
  // Has to be registered before DialogBox, which returns only when the dialog has ended. The
  // z-order is taken in the callback because ASK no longer exists afterwards; the owner comes
  // first in it and the dialog second.
  driver::on_dialog("ASK", [&](HWND d) {
    asked = d;
    order_inside = z_order();
    click_control(d, IDOK);
  });
  EXPECT_EQ(DialogBox("ASK", box), IDOK);
  EXPECT_EQ(order_inside, (std::vector<HWND>{box, asked}));
  EXPECT_EQ(GetActiveWindow(), box);
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), 304);
}

}  // namespace
}  // namespace platform::win

namespace platform::win {
namespace {

TEST_F(ControlsTest, EnterEndsAModalDialogOnlyThroughARealOkButton) {
  add_templates(
      "dialog NOOK 30 4 \"n\"\n edit 140 1 1 10 1\n button 100 1 3 6 1 \"Done\"\n"
      " button 2 10 3 8 1 \"Cancel\"\nend\n"
      "dialog WITHOK 30 4 \"w\"\n edit 140 1 1 10 1\n button 1 1 3 6 1 \"OK\"\nend\n");
  // Starts as false, so the test also fails if the step that sets it never runs.
  bool still_open = false;
  driver::on_dialog("NOOK", [&](HWND d) {
    press_key(d, VK_RETURN, '\r');  // IDOK, which nothing handles
    // The key is handled by the message loop after press_key, so the look at the dialog waits for
    // a later step. The handle is captured by value because the callback's parameter is gone by
    // then.
    driver::then([&, d] {
      still_open = IsWindow(d);
      click_control(d, 100);
      // Neither Enter nor button 100 ends NOOK, so closing the window is what gives the IDCANCEL
      // expected below.
      close_window(d);
    });
  });
  EXPECT_EQ(DialogBox("NOOK", box), IDCANCEL);
  EXPECT_TRUE(still_open);

  driver::on_dialog("WITHOK", [](HWND d) { press_key(d, VK_RETURN, '\r'); });
  EXPECT_EQ(DialogBox("WITHOK", GetDlgItem(box, 140)), IDOK)
      << "a control as owner means its dialog";
  // The owner passed was edit 140, so it is its dialog that must be enabled again once the modal
  // one has ended.
  EXPECT_TRUE(IsWindowEnabled(box));
}

}  // namespace
}  // namespace platform::win
