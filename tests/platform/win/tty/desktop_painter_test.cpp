/*
 * Builds window records by hand, has paint_desktop turn them into a picture, and checks that
 * picture cell by cell. The records live in a FakeSource, which the painter queries for the window
 * order, the active window and icons. The resulting DesktopPicture carries the canvas, the hit
 * regions for hit_test, the place of each drawn window, the cursor, and the target that follow
 * uses to scroll a small terminal. Expected positions are worked out from a window's origin, its
 * one-cell frame and the control's offset, so a change of layout shifts many numbers together.
 */
#include "platform/win/tty/desktop_painter.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "platform/win/tty/control_painter.h"

namespace platform::win::tty {
namespace {

// Plain window records standing in for the window system.
class FakeSource : public WindowSource {
 public:
  // The window added last becomes the active one and the last in tops, which runs from back to
  // front: where windows overlap, a later entry covers an earlier one. A test that needs another
  // window active sets active_hwnd afterwards.
  Window& add_top(WindowKind kind, std::string caption, int width, int height) {
    Window& w = add(kind);
    w.caption = std::move(caption);
    w.width = width;
    w.height = height;
    w.visible = true;
    tops.push_back(w.hwnd);
    active_hwnd = w.hwnd;
    return w;
  }
  // Positions count from the dialog's client area, inside its frame. The control is linked both
  // ways, as a child of the dialog and through its owner handle, but does not enter tops.
  Window& add_control(Window& dialog, ControlKind kind, int id, std::string text, int x, int y,
                      int width, int height, unsigned style = 0) {
    Window& c = add(WindowKind::control);
    c.control = kind;
    c.id = id;
    c.caption = std::move(text);
    c.x = x;
    c.y = y;
    c.width = width;
    c.height = height;
    c.control_style = style;
    c.visible = true;
    c.owner = dialog.hwnd;
    dialog.children.push_back(c.hwnd);
    return c;
  }

  std::vector<HWND> top_levels() const override { return tops; }
  const Window* window(HWND hwnd) const override {
    auto it = windows.find(hwnd);
    return it == windows.end() ? nullptr : it->second.get();
  }
  HWND active() const override { return active_hwnd; }
  const IconTemplate* icon(std::string_view name) const override {
    auto it = icons.find(std::string(name));
    return it == icons.end() ? nullptr : &it->second;
  }

  // Owns the records. Tests keep Window references across later additions, which works because the
  // map holds pointers and a new entry does not move the records.
  std::map<HWND, std::unique_ptr<Window>> windows;
  std::map<std::string, IconTemplate> icons;
  std::vector<HWND> tops;
  HWND active_hwnd = 0;

 private:
  Window& add(WindowKind kind) {
    auto w = std::make_unique<Window>();
    w->hwnd = next_++;
    w->kind = kind;
    // Taken before the move below, which leaves w null.
    Window& ref = *w;
    windows[ref.hwnd] = std::move(w);
    return ref;
  }
  // Starts at 1 because 0 stands for no window.
  HWND next_ = 1;
};

// Counts bytes, not cells, so column matches the screen only in a row whose text is ASCII up to
// there; rows with wide or accented characters go through cells() instead. A column past the end
// of the row makes substr throw.
std::string row_at(const DesktopPicture& p, int row, int column, int length) {
  return p.canvas.row_text(row).substr(column, length);
}

class DialogPicture : public ::testing::Test {
 protected:
  void SetUp() override {
    // With its origin at column 2, row 1 and a frame one cell thick, the dialog's client area
    // starts at row 2, column 3. A control at (x, y) is therefore drawn at row 2 + y, column 3 +
    // x: the edit at (2, 1) appears at row 3, column 5.
    Window& d = source.add_top(WindowKind::dialog, "Showcase", 40, 10);
    d.x = 2;
    d.y = 1;
    dialog = d.hwnd;
    ok =
        source.add_control(d, ControlKind::push_button, 1, "&OK", 2, 8, 8, 1, style::default_button)
            .hwnd;
    source.add_control(d, ControlKind::push_button, 2, "Cancel", 12, 8, 10, 1);
    Window& e = source.add_control(d, ControlKind::edit, 140, "hello", 2, 1, 10, 1);
    e.caret = 5;
    edit = e.hwnd;
    Window& p =
        source.add_control(d, ControlKind::edit, 141, "secret", 2, 2, 10, 1, style::password);
    p.caret = 6;
    Window& c = source.add_control(d, ControlKind::check_box, 304, "E&xtended", 14, 1, 14, 1);
    c.check = 1;
    Window& t = source.add_control(d, ControlKind::check_box, 321, "Edit", 14, 2, 10, 1,
                                   style::three_state);
    // Check state 2 is the third state of a three-state box and is drawn as [-], where 1 gives
    // [X].
    t.check = 2;
    source.add_control(d, ControlKind::radio_button, 400, "One", 28, 1, 8, 1).check = 1;
    source.add_control(d, ControlKind::radio_button, 401, "Two", 28, 2, 8, 1);
    Window& l = source.add_control(d, ControlKind::list_box, 403, "", 2, 4, 12, 3);
    l.lines = {"alpha", "beta", "gamma", "delta", "epsilon"};
    // Three of the five lines fit, so the list shows beta, gamma and delta, with lines hidden both
    // above and below. The selection is an index into all lines, not into the shown ones: 2 is
    // gamma, on the second visible row.
    l.top_line = 1;
    l.selection = 2;
    list = l.hwnd;
    source.add_control(d, ControlKind::group_box, -1, "Pick", 16, 3, 20, 4);
    source.add_control(d, ControlKind::static_text, -1, "&To:", 18, 4, 10, 1);
  }
  DesktopPicture paint(int rows = 24, int columns = 80) {
    return paint_desktop(source, rows, columns, nullptr);
  }

  FakeSource source;
  HWND dialog = 0, ok = 0, edit = 0, list = 0;
};

TEST_F(DialogPicture, ShowsEveryControlKindInItsCells) {
  source.windows[dialog]->focus = edit;
  DesktopPicture p = paint();
  // Frame at (1, 2), client at (2, 3).
  EXPECT_EQ(row_at(p, 1, 2, 42),
            "+" + std::string(15, '-') + " Showcase " + std::string(15, '-') + "+");
  EXPECT_EQ(row_at(p, 3, 5, 10), "hello_____");
  EXPECT_EQ(row_at(p, 3, 17, 13), "[X] Extended ");
  EXPECT_EQ(row_at(p, 3, 31, 7), "(*) One");
  EXPECT_EQ(row_at(p, 4, 5, 10), "******____");
  EXPECT_EQ(row_at(p, 4, 17, 8), "[-] Edit");
  EXPECT_EQ(row_at(p, 4, 31, 7), "( ) Two");
  EXPECT_EQ(row_at(p, 5, 19, 20), "+- Pick -----------+");
  // The list's last column is kept for the scroll markers: ^ on the top row because alpha is
  // hidden above, v on the bottom row because epsilon is hidden below.
  EXPECT_EQ(row_at(p, 6, 5, 12), "beta       ^");
  EXPECT_EQ(row_at(p, 6, 21, 3), "To:");
  EXPECT_EQ(row_at(p, 7, 5, 12), "gamma       ");
  EXPECT_EQ(row_at(p, 8, 5, 12), "delta      v");
  // The default button is drawn with angle brackets, the others with square ones, and the & of the
  // label takes no cell.
  EXPECT_EQ(row_at(p, 10, 5, 8), " < OK > ");
  EXPECT_EQ(row_at(p, 10, 15, 10), "[ Cancel ]");
  // The caret of the focused edit is the cursor, and the edit is the focus to keep in view.
  EXPECT_EQ(p.cursor, (CellRect{3, 10, 1, 1}));
  EXPECT_EQ(p.target.focus, (CellRect{3, 5, 1, 10}));
  EXPECT_EQ(p.target.window, (CellRect{1, 2, 12, 42}));
  EXPECT_EQ(p.focus_window, dialog);
}

TEST_F(DialogPicture, MarksFocusSelectionAndMnemonics) {
  source.windows[dialog]->focus = list;
  DesktopPicture p = paint();
  // A row of -1 means that no cursor is shown, as a focused list has no caret.
  EXPECT_EQ(p.cursor.row, -1);
  // The view keeps the selected line ("gamma", the list's second row) in sight.
  EXPECT_EQ(p.target.focus, (CellRect{7, 5, 1, 11}));
  // The selected line of the focused list is in reverse; the others are not.
  EXPECT_TRUE(p.canvas.at(7, 5).attribute & 0x40);
  EXPECT_FALSE(p.canvas.at(6, 5).attribute & 0x40);
  // "&OK" underlines O; "E&xtended" underlines x.
  EXPECT_EQ(p.canvas.at(10, 8).text, "O");
  EXPECT_TRUE(p.canvas.at(10, 8).attribute & underline_attribute);
  EXPECT_EQ(p.canvas.at(3, 22).text, "x");
  EXPECT_TRUE(p.canvas.at(3, 22).attribute & underline_attribute);
}

TEST_F(DialogPicture, ClicksFindTheirControlAndListLine) {
  DesktopPicture p = paint();
  auto on_ok = hit_test(p.hits, 10, 6);
  ASSERT_TRUE(on_ok);
  EXPECT_EQ(on_ok->kind, HitKind::control);
  EXPECT_EQ(on_ok->control, ok);
  auto on_line = hit_test(p.hits, 8, 6);
  ASSERT_TRUE(on_line);
  EXPECT_EQ(on_line->kind, HitKind::list_line);
  EXPECT_EQ(on_line->control, list);
  // The third visible row plus the top line: 2 + 1 = 3.
  EXPECT_EQ(on_line->index, 3);  // "delta": the list shows from line 1
  auto on_caption = hit_test(p.hits, 1, 20);
  ASSERT_TRUE(on_caption);
  EXPECT_EQ(on_caption->kind, HitKind::caption);
  auto outside = hit_test(p.hits, 20, 70);
  EXPECT_FALSE(outside);
}

TEST_F(DialogPicture, PaintHandlerCellsCoverControlsOnlyWherePainted) {
  Window& d = *source.windows[dialog];
  // The grid has to match the client size of 40 by 10, hence 400 cells. They start out unpainted,
  // which lets the controls show through; the one painted cell at (1, 2) lies on the h of "hello".
  d.grid.rows = 10;
  d.grid.columns = 40;
  d.grid.cells.assign(400, Cell{});
  d.grid.at(1, 2) = Cell{"#", false, default_cell_attribute};
  DesktopPicture p = paint();
  EXPECT_EQ(row_at(p, 3, 5, 10), "#ello_____");
}

TEST(DesktopPicture, TerminalWindowIsCaptionOverItsGrid) {
  FakeSource source;
  Window& t = source.add_top(WindowKind::frame, "Orv Terminal", 80, 25);
  t.grid.rows = 25;
  t.grid.columns = 80;
  t.grid.cells.assign(25 * 80, Cell{" ", false, default_cell_attribute});
  t.grid.at(0, 0) = Cell{"T", false, default_cell_attribute};
  t.grid.at(24, 0) = Cell{">", false, default_cell_attribute};
  t.grid.cursor_row = 24;
  t.grid.cursor_column = 1;
  DesktopPicture p = paint_desktop(source, 24, 80, nullptr);
  // The window needs a caption row and 25 grid rows, two more than the terminal has. The canvas
  // grows to hold it whole, and the view scrolls over the canvas instead of cutting the window.
  EXPECT_EQ(p.canvas.rows(), 26);
  EXPECT_EQ(p.canvas.columns(), 80);
  EXPECT_NE(p.canvas.row_text(0).find(" Orv Terminal "), std::string::npos);
  EXPECT_EQ(p.canvas.at(1, 0).text, "T");
  EXPECT_EQ(p.canvas.at(25, 0).text, ">");
  // Grid row 24 lies one row lower on the canvas because of the caption.
  EXPECT_EQ(p.cursor, (CellRect{25, 1, 1, 1}));
  EXPECT_TRUE(p.target.prefer_end);
  // The last of the 26 rows must be visible in 24, so the view moves down by 2.
  EXPECT_EQ(follow(ViewOffset{}, 24, 80, p.canvas.rows(), p.canvas.columns(), p.target),
            (ViewOffset{2, 0}));
  // On a 60-column terminal the view moves right as far as the cursor needs.
  t.grid.cursor_column = 70;
  p = paint_desktop(source, 24, 60, nullptr);
  // The cursor's column 70 becomes the last of the 60 visible columns: 70 - 59 = 11.
  EXPECT_EQ(follow(ViewOffset{}, 24, 60, p.canvas.rows(), p.canvas.columns(), p.target),
            (ViewOffset{2, 11}));
}

// With room around it a bordered frame window is drawn in a box, so that nothing beside it
// shows through; on a screen just its size it keeps every row and column for its cells.
TEST(DesktopPicture, ABorderedFrameWindowGetsItsBoxWhereThereIsRoom) {
  FakeSource source;
  // With its frame this dialog takes 100 columns and 30 rows, the whole screen, so whatever the
  // terminal window leaves uncovered would show dialog cells.
  Window& box = source.add_top(WindowKind::dialog, "Box", 98, 28);
  Window& t = source.add_top(WindowKind::frame, "Orv Terminal", 80, 25);
  t.window_style = WS_CAPTION | WS_BORDER;
  t.owner = box.hwnd;
  t.grid.rows = 25;
  t.grid.columns = 80;
  t.grid.cells.assign(25 * 80, Cell{"x", false, default_cell_attribute});
  DesktopPicture p = paint_desktop(source, 30, 100, nullptr);
  const WindowPlace& place = p.places.at(t.hwnd);
  EXPECT_TRUE(place.framed);
  // The caption shares the top border row, so the box adds two rows to the 25 and two columns to
  // the 80.
  EXPECT_EQ(place.outer.rows, 27);
  EXPECT_EQ(place.outer.columns, 82);
  // right() and bottom() are one past the last cell, so 1 is taken off to reach the border itself.
  int top = place.outer.row, left = place.outer.column, right = place.outer.right() - 1;
  EXPECT_NE(p.canvas.row_text(top).find(" Orv Terminal "), std::string::npos);
  EXPECT_EQ(p.canvas.at(top + 1, left).text, "|");
  EXPECT_EQ(p.canvas.at(top + 1, left + 1).text, "x");
  EXPECT_EQ(p.canvas.at(top + 1, right - 1).text, "x");
  EXPECT_EQ(p.canvas.at(top + 1, right).text, "|");
  EXPECT_EQ(p.canvas.row_text(place.outer.bottom() - 1).substr(left, 82),
            "+" + std::string(80, '-') + "+");

  // On 80 columns the 82 of a box do not fit, so the frame is dropped and the grid keeps its full
  // width.
  p = paint_desktop(source, 24, 80, nullptr);
  EXPECT_FALSE(p.places.at(t.hwnd).framed);
  EXPECT_EQ(p.places.at(t.hwnd).outer.columns, 80);
}

TEST(DesktopPicture, MenuBarRowSitsUnderTheCaption) {
  FakeSource source;
  Window& t = source.add_top(WindowKind::frame, "Orv Terminal", 80, 25);
  MenuItem about;
  about.id = 101;
  about.text = "&About";
  t.menu.items.push_back(about);
  DesktopPicture p = paint_desktop(source, 30, 80, nullptr);
  EXPECT_EQ(p.canvas.row_text(1).substr(0, 8), " About  ");
  auto hit = hit_test(p.hits, 1, 2);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->kind, HitKind::menu_bar);
  EXPECT_EQ(hit->index, 0);
  // The caption takes row 0 and the menu bar row 1, which moves the client area down to row 2.
  EXPECT_EQ(p.places[t.hwnd].client_row, 2);
}

TEST(DesktopPicture, MinimizedWindowShowsItsIconAndCaption) {
  FakeSource source;
  Window& s = source.add_top(WindowKind::dialog, "Orv Spooler", 50, 12);
  s.minimized = true;
  s.icon = "NOMAIL";
  s.drawn_icon = "MAIL";
  source.icons["MAIL"] = IconTemplate{"MAIL", "mail", {"+--+", "|@@|", "+--+"}};
  DesktopPicture p = paint_desktop(source, 24, 80, nullptr);
  // The icon the program drew last wins over the class icon; the caption is under it.
  EXPECT_EQ(p.canvas.row_text(20).substr(1, 4), "+--+");
  EXPECT_EQ(p.canvas.row_text(21).substr(1, 4), "|@@|");
  EXPECT_EQ(p.canvas.row_text(23).substr(1, 11), "Orv Spooler");
  // The window is active in the source, yet a minimized window does not count as the one with the
  // focus.
  EXPECT_EQ(p.focus_window, 0);
  auto hit = hit_test(p.hits, 21, 2);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->kind, HitKind::icon);
  EXPECT_EQ(hit->window, s.hwnd);
}

TEST(DesktopPicture, ModalDialogCentredOnItsOwnerAndOnTop) {
  FakeSource source;
  Window& owner = source.add_top(WindowKind::dialog, "Owner", 60, 20);
  Window& box = source.add_top(WindowKind::dialog, "Question", 20, 4);
  box.owner = owner.hwnd;
  DesktopPicture p = paint_desktop(source, 24, 80, nullptr);
  const WindowPlace& po = p.places[owner.hwnd];
  const WindowPlace& pb = p.places[box.hwnd];
  // An unowned dialog at (0, 0) is centred on the screen: (24 - 22) / 2 = 1 and (80 - 62) / 2 = 9.
  EXPECT_EQ(po.outer, (CellRect{1, 9, 22, 62}));
  EXPECT_EQ(pb.outer, (CellRect{1 + (22 - 6) / 2, 9 + (62 - 22) / 2, 6, 22}));
  // This point lies in both windows, and the hit must go to the one drawn last.
  auto hit = hit_test(p.hits, pb.outer.row + 2, pb.outer.column + 2);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->window, box.hwnd);

  // A modeless box under its owner: still placed on the owner, and the owner covers it.
  std::swap(source.tops[0], source.tops[1]);
  source.active_hwnd = owner.hwnd;
  // Kept as a second picture because pb still refers to a place inside the first.
  DesktopPicture under = paint_desktop(source, 24, 80, nullptr);
  EXPECT_EQ(under.places[box.hwnd].outer, pb.outer);
  hit = hit_test(under.hits, pb.outer.row + 2, pb.outer.column + 2);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->window, owner.hwnd);
}

TEST(DesktopPicture, OpenMenuStaysOnTheDesktop) {
  FakeSource source;
  Window& w = source.add_top(WindowKind::frame, "Orv Terminal", 80, 22);
  MenuItem restore;
  restore.id = SC_RESTORE;
  restore.text = "&Restore";
  MenuItem close;
  close.id = SC_CLOSE;
  close.text = "&Close";
  // Opened at row 22, column 76, the menu would run over both edges. Its last possible start is
  // row 24 - 4 = 20 and column 80 - 12 = 68.
  MenuPopup menu = open_menu(w.hwnd, true, {restore, close}, 22, 76);
  DesktopPicture p = paint_desktop(source, 24, 80, &menu);
  // Four rows and twelve columns, moved up and left to fit the 24 by 80 desktop.
  EXPECT_EQ(p.target.focus, (CellRect{20, 68, 4, 12}));
  EXPECT_EQ(p.canvas.row_text(21).substr(68, 12), "|  Restore |");
  EXPECT_EQ(p.canvas.row_text(23).substr(68, 12), "+----------+");
  // The border is in row 20 and the items are in 21 and 22, so this row is Close, index 1.
  auto hit = hit_test(p.hits, 22, 70);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->kind, HitKind::menu_item);
  EXPECT_EQ(hit->index, 1);
}

TEST(DesktopPicture, HiddenWindowsAndControlsAreNotDrawn) {
  FakeSource source;
  Window& d = source.add_top(WindowKind::dialog, "D", 20, 3);
  d.x = 1;
  d.y = 1;
  source.add_control(d, ControlKind::static_text, 1, "seen", 0, 0, 10, 1);
  source.add_control(d, ControlKind::static_text, 2, "unseen", 0, 1, 10, 1).visible = false;
  Window& h = source.add_top(WindowKind::frame, "Hidden", 10, 2);
  h.visible = false;
  // add_top made the hidden window active, so activation is given back to the visible dialog.
  source.active_hwnd = d.hwnd;
  DesktopPicture p = paint_desktop(source, 24, 80, nullptr);
  EXPECT_EQ(p.canvas.row_text(2).substr(2, 4), "seen");
  EXPECT_EQ(p.canvas.row_text(3).substr(2, 6), "      ");
  EXPECT_EQ(p.places.count(h.hwnd), 0u);
}

TEST(ControlPainter, MultiColumnListRunsDownThenAcross) {
  FakeSource source;
  Window& d = source.add_top(WindowKind::dialog, "D", 30, 3);
  // The frame then starts at row 0, column 1, which puts the client area at row 1, column 2.
  d.x = 1;
  Window& l =
      source.add_control(d, ControlKind::list_box, 111, "", 0, 0, 20, 2, style::multi_column);
  l.lines = {"one", "two", "three", "four", "five", "six", "seven", "eight"};
  l.selection = 5;
  DesktopPicture p = paint_desktop(source, 24, 80, nullptr);
  // Columns of 7 cells ("three" and two blanks); two rows each; six lines shown of eight.
  EXPECT_EQ(p.canvas.row_text(1).substr(2, 20), "one    three  five  ");
  // Twenty cells hold two columns of 7 and a last one of 6, whose final cell on the bottom row is
  // the v for the two lines left over.
  EXPECT_EQ(p.canvas.row_text(2).substr(2, 20), "two    four   six  v");
  // Column 16 is 14 cells into the list, thus in the third column of 7; with two rows to a column,
  // the second row gives 2 * 2 + 1 = 5.
  auto hit = hit_test(p.hits, 2, 16);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->kind, HitKind::list_line);
  EXPECT_EQ(hit->index, 5);
}

// A list of a million provided lines is painted by making the lines it shows, no others.
TEST(ControlPainter, ProvidedListMakesOnlyTheLinesItShows) {
  FakeSource source;
  Window& d = source.add_top(WindowKind::dialog, "D", 30, 4);
  d.x = 1;
  Window& l = source.add_control(d, ControlKind::list_box, 401, "", 0, 0, 20, 3, style::hscroll);
  std::vector<std::size_t> made;
  l.lines.provide(1000000, 12, [&](std::size_t i) {
    made.push_back(i);
    return "line " + std::to_string(i);
  });
  l.top_line = 500000;
  l.selection = 500001;
  DesktopPicture p = paint_desktop(source, 24, 80, nullptr);
  EXPECT_EQ(p.canvas.row_text(1).substr(2, 11), "line 500000");
  EXPECT_EQ(p.canvas.row_text(3).substr(2, 11), "line 500002");
  // Comparing the whole list also shows that each line was made once, in order, and that drawing
  // the selected line did not ask for it again.
  EXPECT_EQ(made, (std::vector<std::size_t>{500000, 500001, 500002}));
}

TEST(ControlPainter, WideListLinesMoveSideways) {
  FakeSource source;
  Window& d = source.add_top(WindowKind::dialog, "D", 30, 3);
  d.x = 1;
  Window& l = source.add_control(d, ControlKind::list_box, 403, "", 0, 0, 10, 2, style::hscroll);
  l.lines = {"1  Jan 2 alice  Lunch on Friday", "2  Jan 3 bob    Re: lunch"};
  std::map<HWND, int> left{{l.hwnd, 8}};
  DesktopPicture p = paint_desktop(source, 24, 80, nullptr, &left);
  EXPECT_EQ(p.canvas.row_text(1).substr(2, 10), " alice  Lu");
  EXPECT_EQ(p.canvas.row_text(2).substr(2, 10), " bob    Re");
  // Never past the longest line's end.
  left[l.hwnd] = 500;
  p = paint_desktop(source, 24, 80, nullptr, &left);
  EXPECT_EQ(p.canvas.row_text(1).substr(2, 10), " on Friday");

  // The limit is the widest line less the list's width, 18 - 10 = 8 in the second row, and not
  // below 0. An extent set on the record outweighs the text: "short" fits, yet the list can move.
  const struct {
    const char* name;
    std::vector<std::string> lines;
    int width, extent;
    unsigned style;
    int expected;
  } rows[] = {
      {"lines fit", {"short"}, 10, 0, 0, 0},
      {"longest line decides", {"short", "a much longer line"}, 10, 0, 0, 8},
      {"extent set by the program", {"short"}, 10, 600, style::hscroll, 65},
      {"multi-column lists do not move", {"a much longer line"}, 10, 0, style::multi_column, 0},
  };
  for (const auto& r : rows) {
    Window list;
    list.control = ControlKind::list_box;
    list.lines = r.lines;
    list.width = r.width;
    list.horizontal_extent = r.extent;
    list.control_style = r.style;
    EXPECT_EQ(list_left_limit(list), r.expected) << r.name;
  }
}

TEST(DesktopPicture, IconWithoutArtShowsItsLabel) {
  FakeSource source;
  Window& w = source.add_top(WindowKind::frame, "Orv", 80, 25);
  w.minimized = true;
  w.icon = "ORVICON";
  source.icons["ORVICON"] = IconTemplate{"ORVICON", "Orv mail", {}};
  DesktopPicture p = paint_desktop(source, 24, 80, nullptr);
  // Without art the label in brackets takes a single row, directly above the caption.
  EXPECT_EQ(p.canvas.row_text(22).substr(1, 10), "[Orv mail]");
  EXPECT_EQ(p.canvas.row_text(23).substr(1, 3), "Orv");
}

TEST(DesktopPicture, DialogMenuBarIsInsideItsFrame) {
  FakeSource source;
  Window& d = source.add_top(WindowKind::dialog, "Mailcap", 30, 4);
  d.x = 2;
  d.y = 1;
  MenuItem file;
  file.text = "&File";
  d.menu.items.push_back(file);
  source.add_control(d, ControlKind::static_text, 1, "first row", 0, 0, 10, 1);
  DesktopPicture p = paint_desktop(source, 24, 80, nullptr);
  // Seven rows: two of frame, one of menu bar and the four of the client area, which now starts at
  // row 3.
  EXPECT_EQ(p.places[d.hwnd].outer, (CellRect{1, 2, 7, 32}));
  EXPECT_EQ(p.canvas.row_text(2).substr(2, 8), "| File  ");
  EXPECT_EQ(p.canvas.row_text(3).substr(3, 9), "first row");
}

TEST(ControlPainter, StaticTextWrapsAndAligns) {
  FakeSource source;
  Window& d = source.add_top(WindowKind::dialog, "D", 20, 5);
  d.x = 0;
  d.y = 0;
  source.add_control(d, ControlKind::static_text, 1, "Orv could not find it", 0, 0, 10, 3);
  source.add_control(d, ControlKind::static_text, 2, "mid", 10, 0, 9, 1, style::center);
  source.add_control(d, ControlKind::static_text, 3, "end", 10, 1, 9, 1, style::right);
  // "Queue now" is exactly the nine cells available; if the & were counted, it would need ten and
  // break again.
  source.add_control(d, ControlKind::static_text, 4, "Show &Queue now", 10, 2, 9, 2);
  d.x = 1;  // off (0, 0), so not centred on the screen
  DesktopPicture p = paint_desktop(source, 24, 80, nullptr);
  EXPECT_EQ(p.canvas.row_text(1).substr(2, 10), "Orv could ");
  EXPECT_EQ(p.canvas.row_text(2).substr(2, 10), "not find  ");
  EXPECT_EQ(p.canvas.row_text(3).substr(2, 10), "it        ");
  EXPECT_EQ(p.canvas.row_text(1).substr(12, 9), "   mid   ");
  EXPECT_EQ(p.canvas.row_text(2).substr(12, 9), "      end");
  // Wrapped by what shows, the marker taking no cell; the marked Q found on the second line.
  EXPECT_EQ(p.canvas.row_text(3).substr(12, 9), "Show     ");
  EXPECT_EQ(p.canvas.row_text(4).substr(12, 9), "Queue now");
  EXPECT_TRUE(p.canvas.at(4, 12).attribute & underline_attribute);
  EXPECT_FALSE(p.canvas.at(3, 12).attribute & underline_attribute);
}

// The scroll is caret - width + 1 once the caret reaches the width, so that the caret sits in the
// last cell: 79 in 20 gives 60. A caret of 9 in 10 cells still fits, and a width of 0 gives 0.
TEST(ControlPainter, EditScrollsToKeepTheCaretInView) {
  const struct {
    int caret, width, expected;
  } rows[] = {{0, 10, 0}, {9, 10, 0}, {10, 10, 1}, {79, 20, 60}, {5, 0, 0}};
  for (const auto& r : rows) {
    EXPECT_EQ(edit_scroll(r.caret, r.width), r.expected) << r.caret << " in " << r.width;
  }
}

// The characters of `count` cells from `column` on, halves of wide characters left out.
std::string cells(const Canvas& c, int row, int column, int count) {
  std::string out;
  for (int i = column; i < column + count; ++i) {
    // The text of a wide character sits in its left cell, so skipping the tail makes it appear
    // once while it still uses up two of the count.
    if (!c.at(row, i).tail) out += c.at(row, i).text;
  }
  return out;
}

// Characters, not bytes: a UTF-8 list line, edit and caption take the cells they show in.
TEST(ControlPainter, Utf8TextTakesItsDisplayColumns) {
  FakeSource source;
  Window& d = source.add_top(WindowKind::dialog, "Grüße", 30, 4);
  d.x = 1;
  Window& l = source.add_control(d, ControlKind::list_box, 403, "", 0, 0, 12, 2, style::hscroll);
  l.lines = {"1 Björn Grüße aus", "2 日本語のメール"};
  Window& e = source.add_control(d, ControlKind::edit, 140, "Müller", 0, 3, 10, 1);
  // The caret is a byte offset: "Müller" has 7 bytes but 6 columns, and the cursor below has to
  // land after the sixth.
  e.caret = static_cast<int>(e.caption.size());
  source.active_hwnd = d.hwnd;
  d.focus = e.hwnd;
  DesktopPicture p = paint_desktop(source, 24, 80, nullptr);
  EXPECT_EQ(cells(p.canvas, 0, 13, 7), " Grüße ");  // centred by its width
  // The corner sits at column 1 + 31 = 32; a caption measured in bytes would have moved it.
  EXPECT_EQ(p.canvas.at(0, 32).text, "+");
  EXPECT_EQ(cells(p.canvas, 1, 2, 12), "1 Björn Grüß");
  EXPECT_EQ(cells(p.canvas, 2, 2, 12), "2 日本語のメ");  // five wide ones fill ten cells
  EXPECT_TRUE(p.canvas.at(2, 5).tail);
  EXPECT_EQ(cells(p.canvas, 4, 2, 10), "Müller____");
  EXPECT_EQ(p.cursor, (CellRect{4, 2 + 6, 1, 1}));  // after the six characters
  // Moved sideways by columns; the wide character cut at the left edge leaves a blank.
  std::map<HWND, int> left{{l.hwnd, 3}};
  p = paint_desktop(source, 24, 80, nullptr, &left);
  EXPECT_EQ(cells(p.canvas, 1, 2, 12), "jörn Grüße a");
  // Three columns cut away "2 " and half of the first wide character, hence the leading blank. The
  // trailing blank is there because the next wide character needs two cells and one is left.
  EXPECT_EQ(cells(p.canvas, 2, 2, 12), " 本語のメー ");
}

TEST(Canvas, WideCharactersNeverLeaveHalves) {
  const struct {
    const char* name;
    const char* first;
    int column;
    const char* second;
    std::string row;
  } rows[] = {
      {"over the left half", "日本", 0, "x", "x 本  "},
      {"over the right half", "日本", 1, "x", " x本  "},
      {"a wide one over two halves", "日本", 1, "語", " 語   "},
      {"combining mark stays in its cell", "e\xCC\x81z", 0, "", "e\xCC\x81z    "},
      {"bad bytes and controls",
       "a\xFF\x01"
       "b",
       0, "", "a? b  "},
      {"cut at the canvas edge", "", 0, "abcde日", "abcde "},
  };
  for (const auto& r : rows) {
    Canvas c(1, 6);
    c.put_text(0, 0, r.first, default_cell_attribute);
    // The second text is written over the first. A wide one at column 1 covers the right half of
    // one character and the left half of the next, and the halves left at columns 0 and 3 turn
    // into blanks.
    c.put_text(0, r.column, r.second, default_cell_attribute);
    EXPECT_EQ(c.row_text(0), r.row) << r.name;
  }
}

}  // namespace
}  // namespace platform::win::tty
