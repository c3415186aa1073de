/*
 * Keeps an open menu as a value that keys and clicks change in place. Choosing by either goes
 * through activate(), which descends into a submenu or returns an outcome for the caller to carry
 * out. Descending pushes the level and its selection on outer and outer_current, which must grow
 * and shrink together, and back() pops both. Painting shows the current level only, and its hit
 * regions carry the indexes menu_click() takes.
 */
#include "platform/win/tty/menu_popup.h"

#include <algorithm>
#include <cctype>

#include "platform/text/utf8.h"
#include "platform/win/tty/mnemonic.h"

namespace platform::win::tty {

namespace {

// Walks round the list to the next item that is not a separator. from may lie just outside: -1
// going down tries item 0 first, and the size going up tries the last.
int step(const std::vector<MenuItem>& items, int from, int direction) {
  int n = static_cast<int>(items.size());
  if (n == 0) return 0;
  for (int i = 1; i <= n; ++i) {
    // The second modulo keeps the index from going negative: with 4 items, up from 0 gives (-1 +
    // 4) % 4 = 3.
    int at = ((from + direction * i) % n + n) % n;
    if (!items[at].separator) return at;
  }
  return from;
}

MenuOutcome activate(MenuPopup& menu, int index) {
  if (index < 0 || index >= static_cast<int>(menu.items.size())) return {};
  menu.current = index;
  const MenuItem& item = menu.items[index];
  if (item.separator || item.grayed) return {};
  if (!item.items.empty()) {
    menu.outer.push_back(menu.items);
    menu.outer_current.push_back(index);
    // Copied first because item lives inside menu.items, which the next assignment replaces; item
    // must not be used after it.
    std::vector<MenuItem> inner = item.items;
    menu.items = std::move(inner);
    menu.current = step(menu.items, -1, 1);
    return {};
  }
  return MenuOutcome{MenuAction::choose, item.id};
}

MenuOutcome back(MenuPopup& menu) {
  // At the top level there is nothing to return to, so the caller is told to close the menu.
  if (menu.outer.empty()) return MenuOutcome{MenuAction::close, 0};
  menu.items = std::move(menu.outer.back());
  menu.current = menu.outer_current.back();
  menu.outer.pop_back();
  menu.outer_current.pop_back();
  return {};
}

}  // namespace

MenuPopup open_menu(HWND window, bool system, std::vector<MenuItem> items, int row, int column) {
  MenuPopup menu;
  menu.window = window;
  menu.system = system;
  menu.anchor_row = row;
  menu.anchor_column = column;
  menu.items = std::move(items);
  menu.current = step(menu.items, -1, 1);
  return menu;
}

MenuOutcome menu_key(MenuPopup& menu, const KeyEvent& key) {
  switch (key.virtual_key) {
    case VK_UP:
      menu.current = step(menu.items, menu.current, -1);
      return {};
    case VK_DOWN:
      menu.current = step(menu.items, menu.current, 1);
      return {};
    case VK_HOME:
      menu.current = step(menu.items, -1, 1);
      return {};
    case VK_END:
      menu.current = step(menu.items, static_cast<int>(menu.items.size()), -1);
      return {};
    case VK_RETURN:
      return activate(menu, menu.current);
    case VK_RIGHT:
      // Right only opens submenus; on a plain item it does nothing, where Enter would choose it.
      return menu.items.empty() || menu.items[menu.current].items.empty()
                 ? MenuOutcome{}
                 : activate(menu, menu.current);
    case VK_ESCAPE:
    case VK_LEFT:
      return back(menu);
    default:
      break;
  }
  // Alt chords carry no character, so their virtual key supplies the letter.
  int ch = key.character ? key.character : key.virtual_key;
  if (ch > 0 && ch < 128 && std::isalnum(ch)) {
    char letter = static_cast<char>(std::tolower(ch));
    for (int i = 0; i < static_cast<int>(menu.items.size()); ++i) {
      if (!menu.items[i].separator && mnemonic_letter(menu.items[i].text) == letter) {
        return activate(menu, i);
      }
    }
  }
  return {};
}

MenuOutcome menu_click(MenuPopup& menu, int index) { return activate(menu, index); }

CellRect menu_rect(const MenuPopup& menu) {
  int width = 8;
  for (const MenuItem& item : menu.items) {
    // The 5 covers two borders, the two-cell check mark prefix and a spare cell, so "Open" needs
    // 9; a submenu item gets one more for its ">".
    int w = text::text_width(parse_mnemonic(item.text).text) + (item.items.empty() ? 5 : 6);
    width = std::max(width, w);
  }
  return CellRect{menu.anchor_row, menu.anchor_column, static_cast<int>(menu.items.size()) + 2,
                  width};
}

void paint_menu(Canvas& canvas, const MenuPopup& menu, std::vector<HitRegion>& hits_r) {
  CellRect r = menu_rect(menu);
  constexpr CellAttribute normal = default_cell_attribute;
  constexpr CellAttribute current = cell_attribute(7, 0, true);
  canvas.fill(r, ' ', normal);
  canvas.box(r, normal);
  for (int i = 0; i < static_cast<int>(menu.items.size()); ++i) {
    const MenuItem& item = menu.items[i];
    CellRect line{r.row + 1 + i, r.column + 1, 1, r.columns - 2};
    if (item.separator) {
      for (int c = line.column; c < line.right(); ++c) {
        canvas.put(line.row, c, '-', normal);
      }
      // Separators record no region, so a click on one is not a menu item hit.
      continue;
    }
    CellAttribute a = i == menu.current ? current : normal;
    canvas.fill(line, ' ', a);
    MnemonicLabel m = parse_mnemonic(item.text);
    std::string text = (item.checked ? "* " : "  ") + m.text;
    if (item.grayed) text = "  (" + m.text + ")";
    canvas.put_text(line.row, line.column, text, a);
    if (!item.grayed && m.marked >= 0) {
      // marked is a byte index, so the text before it is measured in cells; the 2 skips the
      // prefix.
      canvas.underline(
          line.row,
          line.column + 2 + text::text_width(std::string_view(m.text).substr(0, m.marked)));
    }
    if (!item.items.empty()) canvas.put_text(line.row, line.right() - 1, ">", a);
    hits_r.push_back(HitRegion{line, HitKind::menu_item, menu.window, 0, i});
  }
}

}  // namespace platform::win::tty
