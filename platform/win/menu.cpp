/*
 * Edits the menus stored in a window's record, addressing them by a number computed from the
 * window handle. Handle h gives 2h for the menu bar and 2h + 1 for the system menu, so window 7
 * has menus 14 and 15, and halving either number leads back to 7. No menu table is kept, and a
 * menu handle is good only while its window is live. The edits work on the top level of a menu and
 * then report the window as changed.
 */
#include "platform/win/menu.h"

#include <algorithm>

#include "platform/win/detail/model.h"
#include "platform/win/dialog_template.h"

namespace platform::win {

using detail::live;

namespace {

Menu* menu_of(HMENU menu) {
  Window* w = live(menu / 2);
  if (!w) return nullptr;
  return (menu % 2) ? &w->system_menu : &w->menu;
}

bool find_item(const std::vector<MenuItem>& items, int id) {
  for (const auto& item : items) {
    // Only an item that can be chosen counts: separators, grayed items and items that open a
    // submenu do not, though submenus are searched in turn.
    if (!item.separator && item.id == id && !item.grayed && item.items.empty()) return true;
    if (find_item(item.items, id)) return true;
  }
  return false;
}

}  // namespace

bool detail::menu_has_item(const Menu& menu, int id) { return find_item(menu.items, id); }

HMENU GetMenu(HWND hwnd) {
  Window* w = live(hwnd);
  if (!w || w->menu.items.empty()) return 0;
  return hwnd * 2;
}

bool SetMenu(HWND hwnd, std::string_view menu_name) {
  Window* w = live(hwnd);
  if (!w) return false;
  if (menu_name.empty()) {
    w->menu = Menu{};
  } else {
    const Menu* tmpl = find_menu_template(menu_name);
    if (!tmpl) return false;
    // The window gets its own copy, so later edits leave the template alone. An unknown name has
    // already returned with the old menu intact.
    w->menu = *tmpl;
  }
  detail::notify_changed(hwnd);
  return true;
}

HMENU GetSystemMenu(HWND hwnd, bool revert) {
  Window* w = live(hwnd);
  if (!w || w->kind == WindowKind::control) return 0;
  if (revert) {
    w->system_menu.items = detail::standard_system_menu();
    detail::notify_changed(hwnd);
  }
  return hwnd * 2 + 1;
}

bool InsertMenu(HMENU menu, UINT position, unsigned flags, int id, std::string_view text) {
  Menu* target = menu_of(menu);
  if (!target) return false;
  MenuItem item;
  if (flags & MF_SEPARATOR) {
    item.separator = true;
  } else {
    item.id = id;
    item.text = std::string(text);
    item.grayed = flags & MF_GRAYED;
    item.checked = flags & MF_CHECKED;
  }
  auto& items = target->items;
  // The end is the default, so an id that is not found appends the item, whereas DeleteMenu fails
  // in that case.
  std::size_t at = items.size();
  if (flags & MF_BYPOSITION) {
    at = std::min<std::size_t>(position, items.size());
  } else {
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (!items[i].separator && items[i].id == static_cast<int>(position)) {
        at = i;
        break;
      }
    }
  }
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), item);
  detail::notify_changed(menu / 2);
  return true;
}

bool AppendMenu(HMENU menu, unsigned flags, int id, std::string_view text) {
  Menu* target = menu_of(menu);
  if (!target) return false;
  // The flag is needed so that the item count is read as an index and not as an id to insert
  // before.
  return InsertMenu(menu, static_cast<UINT>(target->items.size()), flags | MF_BYPOSITION, id, text);
}

bool DeleteMenu(HMENU menu, UINT position, unsigned flags) {
  Menu* target = menu_of(menu);
  if (!target) return false;
  auto& items = target->items;
  if (flags & MF_BYPOSITION) {
    if (position >= items.size()) return false;
    items.erase(items.begin() + position);
  } else {
    auto it = std::find_if(items.begin(), items.end(), [&](const MenuItem& item) {
      // Separators carry no id of their own and can be deleted by position only.
      return !item.separator && item.id == static_cast<int>(position);
    });
    if (it == items.end()) return false;
    items.erase(it);
  }
  detail::notify_changed(menu / 2);
  return true;
}

std::vector<MenuItem> menu_items(HMENU menu) {
  Menu* target = menu_of(menu);
  return target ? target->items : std::vector<MenuItem>{};
}

const Window* find_window(HWND hwnd) { return live(hwnd); }

}  // namespace platform::win
