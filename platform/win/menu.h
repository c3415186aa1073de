#pragma once
// Menus: the menu bar of a window and its system menu.

#include <string_view>
#include <vector>

#include "platform/win/win_types.h"
#include "platform/win/window_record.h"

namespace platform::win {

// Menus. The menu bar of a frame window, and its system menu, which starts with "&Restore",
// "&Move", "&Size", "Mi&nimize", "Ma&ximize", a separator and "&Close" (the SC_* commands).
// Choosing a menu item posts WM_COMMAND (menu bar) or WM_SYSCOMMAND (system menu) with its id.
HMENU GetMenu(HWND hwnd);
bool SetMenu(HWND hwnd, std::string_view menu_name);
// revert=true puts back the standard system menu.
HMENU GetSystemMenu(HWND hwnd, bool revert = false);
// position is an index with MF_BYPOSITION (past the end appends), else the id of the item to
// insert in front of. MF_SEPARATOR for a separator (id and text ignored).
bool InsertMenu(HMENU menu, UINT position, unsigned flags, int id, std::string_view text);
bool AppendMenu(HMENU menu, unsigned flags, int id, std::string_view text);
bool DeleteMenu(HMENU menu, UINT position, unsigned flags);
// The items of a menu, for backends and tests (empty for an unknown menu).
std::vector<MenuItem> menu_items(HMENU menu);

}  // namespace platform::win
