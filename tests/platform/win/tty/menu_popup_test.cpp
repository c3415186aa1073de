/*
 * Drives a popup menu through its state object: open_menu builds it, menu_key and menu_click
 * change it and report an outcome, and paint_menu draws it and records the clickable regions. The
 * tests look at both the outcome and the state left behind, since moving the selection or entering
 * a submenu shows up only in the state. The last test covers the parsing of '&' markers in labels.
 */
#include "platform/win/tty/menu_popup.h"

#include <gtest/gtest.h>

#include "platform/win/tty/mnemonic.h"

namespace platform::win::tty {
namespace {

MenuItem item(int id, std::string text) {
  MenuItem m;
  m.id = id;
  m.text = std::move(text);
  return m;
}

MenuItem separator() {
  MenuItem m;
  m.separator = true;
  return m;
}

// The spooler's system menu, as the program fills it.
std::vector<MenuItem> spooler_menu() {
  // The tests rely on these positions: 0 Restore, 1 separator, 2 About, 3 Dismiss Error, 4 the
  // grayed Re-Login, 5 separator, 6 Minimise. Adding or moving an item shifts the expected indexes
  // and rows.
  std::vector<MenuItem> items;
  items.push_back(item(SC_RESTORE, "&Restore"));
  items.push_back(separator());
  items.push_back(item(101, "&About"));
  items.push_back(item(112, "&Dismiss Error"));
  MenuItem grayed = item(110, "Re-&Login");
  grayed.grayed = true;
  items.push_back(grayed);
  items.push_back(separator());
  items.push_back(item(303, "Mi&nimise"));
  return items;
}

KeyEvent key(int vk, int ch = 0, unsigned mods = 0) { return KeyEvent{vk, ch, mods}; }

TEST(MenuPopup, ArrowsSkipSeparatorsAndWrap) {
  MenuPopup m = open_menu(1, true, spooler_menu(), 2, 0);
  EXPECT_EQ(m.current, 0);
  menu_key(m, key(VK_DOWN));
  EXPECT_EQ(m.current, 2);
  menu_key(m, key(VK_UP));
  EXPECT_EQ(m.current, 0);
  // Up from the first item wraps to index 6, the last one.
  menu_key(m, key(VK_UP));
  EXPECT_EQ(m.current, 6);
  menu_key(m, key(VK_HOME));
  EXPECT_EQ(m.current, 0);
  menu_key(m, key(VK_END));
  EXPECT_EQ(m.current, 6);
}

TEST(MenuPopup, EnterAndMnemonicsChooseGrayedItemsDoNot) {
  const struct {
    const char* name;
    std::vector<KeyEvent> keys;
    MenuAction action;
    int id;
  } rows[] = {
      {"Enter on the first", {key(VK_RETURN, '\r')}, MenuAction::choose, SC_RESTORE},
      {"down twice, Enter",
       {key(VK_DOWN), key(VK_DOWN), key(VK_RETURN, '\r')},
       MenuAction::choose,
       112},
      {"letter", {key('D', 'd')}, MenuAction::choose, 112},
      {"Alt+letter", {key('N', 0, KEY_ALT)}, MenuAction::choose, 303},
      {"grayed by letter", {key('L', 'l')}, MenuAction::none, 0},
      {"Esc closes", {key(VK_ESCAPE, 27)}, MenuAction::close, 0},
      {"unknown letter", {key('Z', 'z')}, MenuAction::none, 0},
  };
  for (const auto& r : rows) {
    MenuPopup m = open_menu(1, true, spooler_menu(), 0, 0);
    MenuOutcome out;
    // Each key overwrites the outcome, so the row's expectation is about its last key. Two Downs
    // go 0, 2, 3, and Enter then chooses 112.
    for (const KeyEvent& k : r.keys) out = menu_key(m, k);
    EXPECT_EQ(out.action, r.action) << r.name;
    EXPECT_EQ(out.id, r.id) << r.name;
  }
}

TEST(MenuPopup, PopupItemsOpenAndEscGoesBack) {
  MenuItem file = item(0, "&File");
  file.items = {item(201, "&Open"), item(202, "E&xit")};
  MenuPopup m = open_menu(1, false, {file, item(101, "&About")}, 0, 0);
  // Opening a submenu reports none, just as an ignored key does, so the replaced item list is what
  // shows that it opened.
  EXPECT_EQ(menu_key(m, key(VK_RETURN, '\r')).action, MenuAction::none);
  ASSERT_EQ(m.items.size(), 2u);
  EXPECT_EQ(m.items[0].id, 201);
  EXPECT_EQ(menu_key(m, key(VK_ESCAPE, 27)).action, MenuAction::none);
  EXPECT_EQ(m.items[1].id, 101);
  EXPECT_EQ(m.current, 0);
  menu_key(m, key('F', 'f'));
  MenuOutcome out = menu_key(m, key('X', 'x'));
  EXPECT_EQ(out.action, MenuAction::choose);
  EXPECT_EQ(out.id, 202);
  // Choosing an item leaves the submenu in place, so index 0 is still Open.
  EXPECT_EQ(menu_click(m, 0).id, 201);
}

TEST(MenuPopup, PaintsItemsWithHitsPerLine) {
  MenuPopup m = open_menu(7, true, spooler_menu(), 3, 4);
  Canvas canvas(20, 40);
  std::vector<HitRegion> hits;
  paint_menu(canvas, m, hits);
  CellRect r = menu_rect(m);
  // The rectangle is row, column, height, width. Seven items plus a border line above and below
  // make 9 rows, so item i is painted on row 3 + 1 + i: Restore on 4 and Re-Login on 8.
  EXPECT_EQ(r, (CellRect{3, 4, 9, 18}));
  EXPECT_EQ(canvas.row_text(4).substr(5, 10), "  Restore ");
  EXPECT_EQ(canvas.row_text(8).substr(5, 12), "  (Re-Login)");
  // The two separators get no region, but the grayed item does: 7 - 2 = 5.
  ASSERT_EQ(hits.size(), 5u);
  auto hit = hit_test(hits, 6, 8);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->kind, HitKind::menu_item);
  // Row 6 gives 6 - 3 - 1 = 2, an index into the full item list with separators counted, not into
  // the hits.
  EXPECT_EQ(hit->index, 2);
  EXPECT_EQ(hit->window, 7);
}

// The marked position counts in the text after the markers are removed. In "&& &Go" the pair
// becomes one '&' at 0, the space is 1 and G is 2. A lone '&' at the end stays as text, and a
// label without a mnemonic gives -1 and letter 0.
TEST(Mnemonic, MarkersAndDoubledAmpersands) {
  const struct {
    const char* label;
    const char* text;
    int marked;
    char letter;
  } rows[] = {
      {"&Fetch New", "Fetch New", 0, 'f'},
      {"E&xit", "Exit", 1, 'x'},
      {"Show &Q", "Show Q", 5, 'q'},
      {"Fish && Chips", "Fish & Chips", -1, 0},
      {"&& &Go", "& Go", 2, 'g'},
      {"trailing &", "trailing &", -1, 0},
      {"", "", -1, 0},
  };
  for (const auto& r : rows) {
    MnemonicLabel m = parse_mnemonic(r.label);
    EXPECT_EQ(m.text, r.text) << r.label;
    EXPECT_EQ(m.marked, r.marked) << r.label;
    EXPECT_EQ(mnemonic_letter(r.label), r.letter) << r.label;
  }
}

}  // namespace
}  // namespace platform::win::tty
