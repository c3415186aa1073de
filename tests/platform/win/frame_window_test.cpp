// Frame windows: creation messages, show/hide/minimize/restore, the system menu with inserted
// items, the icon while minimized, and character-cell painting.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/win/win_test_fixture.h"

namespace platform::win {
namespace {

// Registers the class "Term", whose procedure logs each message before acting on it, so a refused
// creation or a paint is still in the log. Tests steer it through paint and refuse_create, then
// read back the log or the cell grid.
class FrameWindowTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    add_templates("menu WinOrvMenu\n  item 101 \"About\"\nend\nicon ORVICON \"Orv\"\nend\n");
    ASSERT_TRUE(RegisterClass({"Term",
                               [this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                                 log.push_back({m, w, l});
                                 // With no paint function set, WM_PAINT goes to DefWindowProc like
                                 // the rest, which leaves the grid's cells as they were; the
                                 // resize test relies on that.
                                 if (m == WM_PAINT && paint) {
                                   CellPainter p = BeginPaint(h);
                                   paint(p);
                                   EndPaint(h, p);
                                   return 0;
                                 }
                                 if (m == WM_CREATE && refuse_create) return -1;
                                 return DefWindowProc(h, m, w, l);
                               },
                               "ORVICON", "WinOrvMenu"}));
  }
  std::vector<UINT> messages() const {
    std::vector<UINT> out;
    for (const auto& e : log) out.push_back(e.message);
    return out;
  }
  // Spells a grid row as text: a wide character counts once because its tail cell is skipped, and
  // an unpainted cell shows as _, which tells it from a painted blank. The window must exist,
  // since the pointer is used unchecked.
  std::string row(HWND h, int r) const {
    const Window* w = find_window(h);
    std::string out;
    for (int c = 0; c < w->grid.columns; ++c) {
      const Cell& cell = w->grid.at(r, c);
      if (cell.tail) continue;
      out += cell.painted() ? cell.text : "_";
    }
    return out;
  }

  struct Entry {
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
  };
  std::vector<Entry> log;
  std::function<void(CellPainter&)> paint;
  bool refuse_create = false;
};

TEST_F(FrameWindowTest, CreationShowHideAndTheirMessages) {
  // The class was registered as "Term" and is found as "term"; the registration of "TERM" below
  // fails for the same reason, as case does not tell class names apart.
  HWND t = CreateWindow("term", "Orv Terminal", WS_CAPTION, 0, 0, 80, 25, 0, "", 42);
  ASSERT_NE(t, 0);
  EXPECT_EQ(messages(), (std::vector<UINT>{WM_CREATE, WM_SIZE}));
  EXPECT_EQ(log[0].lparam, 42);
  EXPECT_EQ(log[1].lparam, make_lparam(80, 25));
  EXPECT_FALSE(IsWindowVisible(t)) << "shown only with WS_VISIBLE or ShowWindow";
  EXPECT_EQ(GetClientSize(t).rows, 25);
  EXPECT_EQ(find_window(t)->menu.items.at(0).text, "About") << "the class's menu";
  log.clear();
  // ShowWindow returns whether the window was visible before the call: false here, true for the
  // SW_HIDE after it.
  EXPECT_FALSE(ShowWindow(t, SW_SHOWNOACTIVATE));
  EXPECT_NE(GetActiveWindow(), t);
  EXPECT_TRUE(ShowWindow(t, SW_HIDE));
  EXPECT_EQ(messages(), (std::vector<UINT>{WM_SHOWWINDOW, WM_SHOWWINDOW}));
  EXPECT_TRUE(SetWindowText(t, "Other"));
  EXPECT_EQ(GetWindowText(t), "Other");
  EXPECT_TRUE(DestroyWindow(t));
  EXPECT_FALSE(IsWindow(t));
  EXPECT_EQ(messages().back(), WM_DESTROY);
  EXPECT_FALSE(DestroyWindow(t));

  refuse_create = true;
  // The refused window must not linger, so the list of top-level windows is checked besides the 0
  // handle; t was destroyed above and is no longer in that list.
  EXPECT_EQ(CreateWindow("Term", "x", WS_VISIBLE, 0, 0, 10, 5), 0);
  EXPECT_TRUE(top_level_windows().empty());
  EXPECT_EQ(CreateWindow("NoSuchClass", "x", 0, 0, 0, 10, 5), 0);
  EXPECT_FALSE(RegisterClass({"TERM", [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; }}))
      << "registered twice";
}

TEST_F(FrameWindowTest, EachWindowKeepsTheWordItWasCreatedWith) {
  // The way one class procedure tells its windows apart: the create parameter kept in WM_CREATE.
  ASSERT_TRUE(RegisterClass({"Keeper", [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                               if (m == WM_CREATE) SetWindowData(h, l);
                               return DefWindowProc(h, m, w, l);
                             }}));
  HWND a = CreateWindow("Keeper", "a", WS_CAPTION, 0, 0, 10, 5, 0, "", 7);
  HWND b = CreateWindow("Keeper", "b", WS_CAPTION, 0, 0, 10, 5, 0, "", 9);
  ASSERT_NE(a, 0);
  ASSERT_NE(b, 0);
  EXPECT_EQ(GetWindowData(a), 7);
  EXPECT_EQ(GetWindowData(b), 9);
  EXPECT_EQ(SetWindowData(a, 11), 7);
  EXPECT_EQ(GetWindowData(a), 11);
  EXPECT_EQ(GetWindowData(b), 9);
  DestroyWindow(a);
  // Once the window is gone, both reading and setting answer 0 instead of the 11 it held.
  EXPECT_EQ(GetWindowData(a), 0);
  EXPECT_EQ(SetWindowData(a, 5), 0);
  DestroyWindow(b);
}

TEST_F(FrameWindowTest, SystemMenuItemsInsertedByPositionAndChosen) {
  HWND w = CreateWindow("Term", "Multi-Media Mail Display", WS_VISIBLE, 0, 0, 40, 10);
  run_pending_messages();
  HMENU m = GetSystemMenu(w, false);
  ASSERT_NE(m, 0);
  InsertMenu(m, 0, MF_BYPOSITION | MF_STRING, SC_RESTORE, "&Restore");
  InsertMenu(m, 1, MF_BYPOSITION | MF_SEPARATOR, 0, "");
  InsertMenu(m, 2, MF_BYPOSITION | MF_STRING, 101, "&About");
  InsertMenu(m, 3, MF_BYPOSITION | MF_STRING, 416, "&Edit Mailcap");
  InsertMenu(m, 4, MF_BYPOSITION | MF_SEPARATOR, 0, "");
  // Five items now stand in front of the standard ones, so position 7 falls after the standard
  // Restore (5) and Move (6) and pushes Size to 8.
  InsertMenu(m, 7, MF_BYPOSITION | MF_STRING, 115, "Mi&nimise");
  std::vector<std::string> texts;
  for (const auto& item : menu_items(m)) texts.push_back(item.separator ? "-" : item.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"&Restore", "-", "&About", "&Edit Mailcap", "-",
                                             "&Restore", "&Move", "Mi&nimise", "&Size", "Mi&nimize",
                                             "Ma&ximize", "-", "&Close"}));
  log.clear();
  EXPECT_TRUE(choose_system_menu_item(w, 416));
  EXPECT_FALSE(choose_system_menu_item(w, 999)) << "no such item";
  EXPECT_TRUE(choose_menu_item(w, 101));
  EXPECT_FALSE(choose_menu_item(w, 416)) << "a system-menu id is not in the menu bar";
  run_pending_messages();
  // Two of the four choices were refused, and a refused choice sends nothing; otherwise the
  // indexes below would be off.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].message, WM_SYSCOMMAND);
  EXPECT_EQ(log[0].wparam, 416u);
  EXPECT_EQ(log[1].message, WM_COMMAND);
  EXPECT_EQ(command_id(log[1].wparam), 101);
  EXPECT_TRUE(DeleteMenu(m, 416, MF_BYCOMMAND));
  EXPECT_FALSE(choose_system_menu_item(w, 416));
  // Passing true drops the inserted items; m still names the menu and now lists the seven standard
  // ones.
  GetSystemMenu(w, true);
  EXPECT_EQ(menu_items(m).size(), 7u) << "reverted to the standard menu";
}

TEST_F(FrameWindowTest, MinimizeShowsTheIconTheProgramDraws) {
  paint = [](CellPainter& p) {
    if (p.minimized()) {
      p.draw_icon("ERRMAIL");
    } else {
      p.clear();
      p.put(0, 0, "hello", cell_attribute(7, 1));
    }
  };
  HWND w = CreateWindow("Term", "Orv Spooler", WS_VISIBLE, 0, 0, 10, 2);
  run_pending_messages();
  // The five blanks come from clear(); without it those cells would be unpainted and read as _.
  EXPECT_EQ(row(w, 0), "hello     ");
  EXPECT_TRUE(choose_system_menu_item(w, SC_MINIMIZE));
  run_pending_messages();
  EXPECT_TRUE(IsIconic(w));
  EXPECT_EQ(find_window(w)->drawn_icon, "ERRMAIL");
  EXPECT_EQ(find_window(w)->icon, "ORVICON") << "the class icon stays the default";
  bool size_minimized = false;
  for (const auto& e : log) size_minimized |= e.message == WM_SIZE && e.wparam == SIZE_MINIMIZED;
  EXPECT_TRUE(size_minimized);
  EXPECT_TRUE(choose_system_menu_item(w, SC_RESTORE)) << "a minimized window can be restored";
  run_pending_messages();
  EXPECT_FALSE(IsIconic(w));
  EXPECT_TRUE(close_window(w));
  run_pending_messages();
  EXPECT_FALSE(IsWindow(w)) << "the default answer to WM_CLOSE";
}

TEST_F(FrameWindowTest, PainterClipsAndKeepsAttributes) {
  paint = [](CellPainter& p) {
    p.clear(cell_attribute(0, 7));
    // On a grid of five columns, text from column 3 keeps a and b (columns 3 and 4) and loses the
    // rest.
    p.put(0, 3, "abcdef", cell_attribute(1, 7, false, true));
    // From column -2, x and y fall left of the grid and z lands in column 0.
    p.put(1, -2, "xyz", 7);
    p.put(5, 0, "off the grid", 7);
    // Nine rows by two columns from row 2, column 1: one row is inside the grid, so two cells are
    // filled.
    p.fill(2, 1, 9, 2, '#', cell_attribute(2, 2));
    p.set_cursor(1, 4);
  };
  HWND w = CreateWindow("Term", "t", WS_VISIBLE, 0, 0, 5, 3);
  run_pending_messages();
  EXPECT_EQ(row(w, 0), "   ab");
  EXPECT_EQ(row(w, 1), "z    ");
  EXPECT_EQ(row(w, 2), " ##  ");
  const Window* r = find_window(w);
  EXPECT_EQ(r->grid.at(0, 3).attribute, cell_attribute(1, 7, false, true));
  EXPECT_EQ(r->grid.at(0, 0).attribute, cell_attribute(0, 7));
  EXPECT_EQ(r->grid.cursor_row, 1);
  EXPECT_EQ(r->grid.cursor_column, 4);
  // Growing keeps what was painted; the new cells are unpainted until the next paint.
  paint = nullptr;
  MoveWindow(w, 0, 0, 6, 4);
  run_pending_messages();
  EXPECT_EQ(row(w, 0), "   ab_");
  EXPECT_EQ(row(w, 3), "______");
}

TEST_F(FrameWindowTest, EnableAndDisableTellTheWindow) {
  HWND w = CreateWindow("Term", "t", WS_VISIBLE, 0, 0, 5, 3);
  run_pending_messages();
  log.clear();
  // EnableWindow returns whether the window was disabled before the call. The second call changes
  // nothing and so sends no WM_ENABLE: three calls leave two messages. The refused key adds none,
  // and the accepted x comes as WM_KEYDOWN, then WM_CHAR.
  EXPECT_FALSE(EnableWindow(w, false)) << "was enabled";
  EXPECT_TRUE(EnableWindow(w, false)) << "was disabled";
  EXPECT_FALSE(type_text(w, "x")) << "a disabled window takes no keys";
  EXPECT_TRUE(EnableWindow(w, true));
  EXPECT_TRUE(type_text(w, "x"));
  run_pending_messages();
  std::vector<UINT> want = {WM_ENABLE, WM_ENABLE, WM_KEYDOWN, WM_CHAR};
  EXPECT_EQ(messages(), want);
}

TEST_F(FrameWindowTest, DestroyingAWindowDestroysWhatItOwns) {
  add_templates("dialog METERBOX 20 3 \"m\"\nend\n");
  HWND main = CreateWindow("Term", "main", WS_VISIBLE, 0, 0, 5, 3);
  // main is passed as the dialog's owner, which is what ties its life to main; other has no owner
  // and outlives it.
  HWND meter = CreateDialog("METERBOX", main);
  HWND other = CreateWindow("Term", "other", WS_VISIBLE, 0, 0, 5, 3);
  DestroyWindow(main);
  EXPECT_FALSE(IsWindow(meter));
  EXPECT_TRUE(IsWindow(other));
}

}  // namespace
}  // namespace platform::win

namespace platform::win {
namespace {

// The reader shows its terminal window without activating it and then disables its main
// window: the keys the user types must still reach the terminal, and come back to the main
// window once the terminal is hidden again.
TEST_F(FrameWindowTest, ActivationLeavesWindowsThatCannotTakeKeys) {
  add_templates("dialog FOLDERBOX 20 3 \"Orv for Windows\"\n button 330 1 1 6 1 \"Mail\"\nend\n");
  HWND box = CreateDialog("FOLDERBOX", 0);
  HWND term = CreateWindow("Term", "Orv Terminal", 0, 0, 0, 80, 25);
  ShowWindow(term, SW_SHOWNA);
  EXPECT_EQ(GetActiveWindow(), box);
  // Activation passes to the terminal because it is visible and enabled, though it was shown
  // without being activated.
  EnableWindow(box, false);
  EXPECT_EQ(GetActiveWindow(), term);
  EXPECT_EQ(GetFocus(), term);
  // With the box still disabled and the terminal hidden, no window is left to take the keyboard,
  // so the EnableWindow below has to activate the box itself.
  ShowWindow(term, SW_HIDE);
  EnableWindow(box, true);
  EXPECT_EQ(GetActiveWindow(), box) << "enabled while nothing had the keyboard";
  ShowWindow(term, SW_SHOW);
  EXPECT_EQ(GetActiveWindow(), term);
  DestroyWindow(term);
  EXPECT_EQ(GetActiveWindow(), box);
}

}  // namespace
}  // namespace platform::win
