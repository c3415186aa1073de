#pragma once
// The whole desktop as one picture in cells: every visible top-level window at its place, the
// active one on top, minimized windows as icons along the bottom, and an open menu over all.
//
//   frame window   a caption row, a menu bar row when it has a menu, then its client cells
//                  (the terminal window: caption plus its 25 by 80 grid, 26 rows by 80; 27
//                  with a menu bar)
//   dialog         a frame with the caption in its top edge, a menu bar row inside it when it
//                  has a menu, its controls, and whatever its paint handler drew over them
//
// The picture is at least the screen's size, larger when windows reach beyond it; the view
// (viewport.h) then shows the part around the focus.

#include <map>
#include <vector>

#include "platform/win/tty/canvas.h"
#include "platform/win/tty/hit_region.h"
#include "platform/win/tty/menu_popup.h"
#include "platform/win/tty/viewport.h"
#include "platform/win/tty/window_source.h"

namespace platform::win::tty {

struct WindowPlace {
  CellRect outer;      // the window with caption and frame
  int client_row = 0;  // canvas cell of its client (0, 0)
  int client_column = 0;
  CellRect caption;     // its caption row
  bool framed = false;  // drawn in a box, the caption in its top edge
};

struct DesktopPicture {
  Canvas canvas;
  std::vector<HitRegion> hits;
  std::map<HWND, WindowPlace> places;
  CellRect cursor{-1, -1, 0, 0};  // the text cursor's cell, row -1 when hidden
  ViewTarget target;              // what the view keeps in sight
  HWND focus_window = 0;          // the window keys go to: active, shown, not minimized
};

// Where a window goes. Dialogs the model left at (0, 0) are centred on their owner, or on the
// screen when the owner is not shown.
WindowPlace place_window(const Window& w, const WindowPlace* owner, int screen_rows,
                         int screen_columns);

// The window keys go to: the active window; when it is hidden or an icon, the newest shown one.
HWND keyboard_window(const WindowSource& source);

// list_left: how far each list box (by its HWND) is moved sideways, when any is.
DesktopPicture paint_desktop(const WindowSource& source, int screen_rows, int screen_columns,
                             const MenuPopup* menu, const std::map<HWND, int>* list_left = nullptr);

// The rows an icon takes (its art, or "[label]" when it has none, then the caption under it)
// and its width.
CellRect icon_size(const IconTemplate* icon, std::string_view name, std::string_view caption);

}  // namespace platform::win::tty
