#pragma once
// An open menu: the menu bar (F10) or the system menu (Alt+Space) of a window, shown as a
// list of items over the window. Keys move in it and choose; the backend then calls
// choose_menu_item or choose_system_menu_item.

#include <string>
#include <vector>

#include "platform/win/tty/canvas.h"
#include "platform/win/tty/hit_region.h"
#include "platform/win/tty/key_decoder.h"
#include "platform/win/window_record.h"

namespace platform::win::tty {

struct MenuPopup {
  HWND window = 0;
  bool system = false;  // the system menu, else the menu bar
  int anchor_row = 0;   // canvas cell of its top-left corner
  int anchor_column = 0;
  std::vector<MenuItem> items;
  int current = 0;
  // Levels left behind when a popup item was opened, innermost last.
  std::vector<std::vector<MenuItem>> outer;
  std::vector<int> outer_current;
};

enum class MenuAction { none, close, choose };
struct MenuOutcome {
  MenuAction action = MenuAction::none;
  int id = 0;  // of the chosen item
};

// Starts on the first item that is not a separator.
MenuPopup open_menu(HWND window, bool system, std::vector<MenuItem> items, int row, int column);
// Up/Down move (over separators), Enter or an item's mnemonic letter opens or chooses it
// (a grayed item is not chosen), Esc or Left goes back a level and closes at the top.
MenuOutcome menu_key(MenuPopup& menu, const KeyEvent& key);
// A click on item `index` (as a hit region's index).
MenuOutcome menu_click(MenuPopup& menu, int index);

// The popup's rectangle and drawing; records one HitKind::menu_item region per item.
CellRect menu_rect(const MenuPopup& menu);
void paint_menu(Canvas& canvas, const MenuPopup& menu, std::vector<HitRegion>& hits_r);

}  // namespace platform::win::tty
