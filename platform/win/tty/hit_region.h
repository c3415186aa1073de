#pragma once
// Where on the desktop picture a mouse click lands.

#include <optional>
#include <vector>

#include "platform/win/tty/viewport.h"
#include "platform/win/win_types.h"

namespace platform::win::tty {

enum class HitKind {
  window,     // anywhere in a top-level window (client area, border)
  caption,    // its caption row (index 0 when it starts with the system-menu box "[-]")
  menu_bar,   // an item of its menu bar (index)
  control,    // a control (button, check box, radio, edit, static, list without lines)
  list_line,  // a line of a list box (index)
  icon,       // a minimized window's icon
  menu_item,  // an item of the open menu (index)
};

struct HitRegion {
  CellRect rect;
  HitKind kind = HitKind::window;
  HWND window = 0;   // the top-level window
  HWND control = 0;  // the control, 0 for none
  int index = -1;    // list line or menu bar item
};

// The last region containing the cell (regions are recorded in painting order, so the one
// painted last, on top, wins).
std::optional<HitRegion> hit_test(const std::vector<HitRegion>& regions, int row, int column);

}  // namespace platform::win::tty
