// The text snapshot of every window, as scripts write it.

#include "platform/win/snapshot.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/platform/win/win_test_fixture.h"
#include "tests/support/test_support.h"

namespace platform::win {
namespace {

using SnapshotTest = HeadlessTest;

// Compares the entire text, so a change in the order of sections, the indentation or a default
// that is left out shows up here. The terminal is created first and is window 1; the dialog names
// it as its owner.
TEST_F(SnapshotTest, EveryWindowWithItsControlsAndGrid) {
  add_templates(R"(
dialog LOGINBOX 40 8 "Enter User Info"
  class LoginBox
  icon NOMAIL
  list   405  1 1 38 2 "" nosel
  edit   140  1 3 14 1 limit=14
  edit   142 16 3 14 1 password
  check  321  1 4 10 1 "Ed\"it" threestate
  radio  407 12 4 10 1 "Mixed"
  button 100  1 6  8 1 "Done" default
  button 2   10 6  8 1 "Cancel" disabled
  frame  406 20 6  4 1 "" hidden
end
)");
  ASSERT_TRUE(RegisterClass({"Term", [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                               if (m == WM_PAINT) {
                                 CellPainter p = BeginPaint(h);
                                 p.clear();
                                 p.put(0, 0, "Orv 1.0", 7);
                                 // The control character is stored as a blank, and blanks at the
                                 // end of a row are dropped, so this row reads "  >" in the
                                 // snapshot.
                                 p.put(1, 2, "> \x01", 7);
                                 // The window has 8 columns. "Grüße" takes 5 and 日 two more, which
                                 // leaves one column, too narrow for 本.
                                 p.put(2, 0, "Grüße日本", 7);
                                 p.set_cursor(1, 4);
                                 EndPaint(h, p);
                                 return 0;
                               }
                               return DefWindowProc(h, m, w, l);
                             }}));
  HWND term = CreateWindow("Term", "Orv Terminal", WS_VISIBLE, 2, 1, 8, 3);
  HMENU m = GetSystemMenu(term, false);
  // Items move up as the first is deleted, so position 0 seven times empties the standard menu and
  // leaves room for the three items added next.
  for (int i = 0; i < 7; ++i) DeleteMenu(m, 0, MF_BYPOSITION);
  AppendMenu(m, MF_STRING, 101, "&About");
  AppendMenu(m, MF_SEPARATOR, 0, "");
  AppendMenu(m, MF_STRING | MF_GRAYED, 112, "&Dismiss Error");
  HWND box = CreateDialog("LOGINBOX", term);
  GetSystemMenu(box, false);
  // Emptied so that the dialog's part of the expected text has no sysmenu lines.
  for (int i = 0; i < 7; ++i) DeleteMenu(GetSystemMenu(box, false), 0, MF_BYPOSITION);
  list_add(box, 405, "Enter your username and then press <CR>");
  list_add(box, 405, "Björn");
  SetDlgItemText(box, 140, "ann");
  SetDlgItemText(box, 142, "secret");
  // State 2 is the third state, which the box has through its threestate flag.
  CheckDlgButton(box, 321, 2);
  list_set_horizontal_extent(box, 405, 600);
  // The terminal fills its grid in WM_PAINT, so pending messages must run before the snapshot is
  // taken.
  run_pending_messages();

  // Size is written as width by height, but the grid as rows by columns: 8x3 and 3x8 are the same
  // window. The password appears as six stars for its six letters, and a separator as a dash.
  const std::string expected =
      "window 1 frame \"Orv Terminal\"\n"
      "  class Term\n"
      "  state visible enabled\n"
      "  size 8x3 at 2,1\n"
      "  sysmenu 101 \"&About\"\n"
      "  sysmenu -\n"
      "  sysmenu 112 \"&Dismiss Error\" grayed\n"
      "  grid 3x8 cursor 1,4\n"
      "    |Orv 1.0\n"
      "    |  >\n"
      "    |Grüße日\n"
      "\n"
      "window 2 dialog \"Enter User Info\"\n"
      "  template LOGINBOX\n"
      "  class LoginBox\n"
      "  state visible enabled active\n"
      "  size 40x8 at 0,0\n"
      "  owner 1\n"
      "  icon NOMAIL\n"
      "  control 405 list \"\" lines 2 selection -1 extent 600\n"
      "    line 0 \"Enter your username and then press <CR>\"\n"
      "    line 1 \"Björn\"\n"
      "  control 140 edit \"ann\" focus limit 14\n"
      "  control 142 edit \"******\" password\n"
      "  control 321 check \"Ed\\\"it\" checked 2\n"
      "  control 407 radio \"Mixed\" checked 0\n"
      "  control 100 button \"Done\" default\n"
      "  control 2 button \"Cancel\" disabled\n"
      "  control 406 frame \"\" hidden\n"
      "\n";
  EXPECT_EQ(snapshot_text(), expected);

  orv_test::ScratchDir dir;
  ASSERT_TRUE(write_snapshot(dir.file("s.txt")));
  EXPECT_EQ(orv_test::read_file(dir.file("s.txt")), expected);
  // Missing directories are not created; the write reports false.
  EXPECT_FALSE(write_snapshot(dir.file("no/such/dir/s.txt")));
}

// The class is registered with NOMAIL, while its paint handler draws MAIL when minimized. The
// snapshot must keep the two apart.
TEST_F(SnapshotTest, MinimizedWindowShowsTheIconItDrew) {
  ASSERT_TRUE(RegisterClass({"Spool",
                             [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                               if (m == WM_PAINT) {
                                 CellPainter p = BeginPaint(h);
                                 if (p.minimized()) p.draw_icon("MAIL");
                                 EndPaint(h, p);
                                 return 0;
                               }
                               return DefWindowProc(h, m, w, l);
                             },
                             "NOMAIL"}));
  HWND w = CreateWindow("Spool", "Orv Spooler", WS_VISIBLE | WS_MINIMIZE, 0, 0, 10, 2);
  run_pending_messages();
  std::string snap = snapshot_window(w);
  // A window created minimized still becomes the active one.
  EXPECT_NE(snap.find("  state visible enabled minimized active\n"), std::string::npos) << snap;
  // Searched as one string, so the drawn icon must follow directly after the class icon.
  EXPECT_NE(snap.find("  icon NOMAIL\n  drawn-icon MAIL\n"), std::string::npos) << snap;
  EXPECT_EQ(snap.find("grid"), std::string::npos) << "nothing painted in cells";
}

}  // namespace
}  // namespace platform::win
