/*
 * Turns the window model into a cell canvas and a list of regions for mouse clicks. paint_desktop
 * sorts the shown windows into open ones and icons, has place_window fix the rectangles with
 * owners first, sizes the canvas to hold them, and paints back to front, ending with the icons and
 * an open menu. Painting order matters twice: later cells cover earlier ones, and later hit
 * regions win. The helpers write into one DesktopPicture, where the view's focus narrows from the
 * caption to a control, a list line or the cursor.
 */
#include "platform/win/tty/desktop_painter.h"

#include <algorithm>
#include <string>

#include "platform/text/utf8.h"
#include "platform/win/tty/control_painter.h"
#include "platform/win/tty/mnemonic.h"

namespace platform::win::tty {

namespace {

constexpr CellAttribute normal = default_cell_attribute;
constexpr CellAttribute caption_active = cell_attribute(7, 0, true, true);
constexpr CellAttribute caption_inactive = cell_attribute(7, 0, true);
constexpr int icon_label_width = 16;
constexpr const char* system_menu_marker = "[-]";

bool has_menu_bar(const Window& w) { return !w.menu.items.empty(); }

bool shown(const Window* w) { return w && !w->destroyed && w->visible; }

void paint_caption(Canvas& canvas, const Window& w, const WindowPlace& place, bool active,
                   std::vector<HitRegion>& hits_r) {
  const CellRect& r = place.caption;
  CellAttribute a = active ? caption_active : caption_inactive;
  bool framed = place.framed;
  if (!framed) canvas.fill(r, ' ', a);
  int inner_left = r.column + (framed ? 1 : 0);
  int inner_width = r.columns - (framed ? 2 : 0);
  // The title is centred on the whole caption, so 8 cells are held back, 4 on each side, to keep
  // it off the marker. In a 30-column box 28 cells lie inside and the title gets 20; at that width
  // it starts at cell 5, and the marker covers cells 1 to 3.
  bool marker = !w.system_menu.items.empty() && inner_width > 8;
  if (marker) canvas.put_text(r.row, inner_left, system_menu_marker, a);
  std::string text = " " + w.caption + " ";
  int room = inner_width - (marker ? 8 : 0);
  if (room > 2 && !w.caption.empty()) {
    text.resize(text::prefix_fitting(text, room));
    int column = r.column + (r.columns - text::text_width(text)) / 2;
    canvas.put_text(r.row, column, text, a);
  }
  // Index 0 lets the mouse code open the system menu for a click in the first cells; -1 means
  // there is no marker.
  hits_r.push_back(HitRegion{r, HitKind::caption, w.hwnd, 0, marker ? 0 : -1});
}

void paint_menu_bar(Canvas& canvas, const Window& w, int row, int column, int width,
                    std::vector<HitRegion>& hits_r) {
  canvas.fill(CellRect{row, column, 1, width}, ' ', normal);
  int at = column + 1;
  for (int i = 0; i < static_cast<int>(w.menu.items.size()); ++i) {
    const MenuItem& item = w.menu.items[i];
    // A separator takes no room in the bar, but i still counts it: the region's index must be the
    // position in w.menu.items, where open_menu_bar looks the item up.
    if (item.separator) continue;
    MnemonicLabel m = parse_mnemonic(item.text);
    int n = canvas.put_text(row, at, m.text, normal);
    if (m.marked >= 0) {
      canvas.underline(row, at + text::text_width(std::string_view(m.text).substr(0, m.marked)));
    }
    hits_r.push_back(HitRegion{CellRect{row, at, 1, n}, HitKind::menu_bar, w.hwnd, 0, i});
    at += n + 2;
  }
}

// The window's own cells; in a dialog, cells left unpainted (0) let the controls show.
void paint_grid(Canvas& canvas, const Window& w, const WindowPlace& place, bool transparent) {
  const CellGrid& g = w.grid;
  for (int r = 0; r < g.rows && r < w.height; ++r) {
    for (int c = 0; c < g.columns && c < w.width; ++c) {
      const Cell& cell = g.at(r, c);
      if (!cell.painted() && transparent) continue;
      // A wide character comes with its right half; a half whose left is not shown is blank.
      if (cell.tail) {
        if (c == 0) canvas.put(place.client_row + r, place.client_column, ' ', cell.attribute);
        continue;
      }
      // A wide character is known by the tail flag of the cell after it. Where the window is
      // narrower than the grid and cuts between the halves, a blank is drawn instead.
      int width = c + 1 < g.columns && g.at(r, c + 1).tail ? 2 : 1;
      if (width == 2 && c + 1 >= w.width) width = 0;  // its right half lies outside
      std::string_view text = cell.text.empty() ? std::string_view(" ") : cell.text;
      if (width == 0) text = " ";
      canvas.put_text(place.client_row + r, place.client_column + c, text, cell.attribute);
    }
  }
}

void paint_window(const WindowSource& source, Canvas& canvas, const Window& w,
                  const WindowPlace& place, bool active, const std::map<HWND, int>* list_left,
                  DesktopPicture& picture) {
  canvas.fill(place.outer, ' ', normal);
  // Recorded before the caption, menu bar and controls, so that their regions win and this one
  // gets the clicks they leave.
  picture.hits.push_back(HitRegion{place.outer, HitKind::window, w.hwnd, 0, -1});
  if (place.framed) canvas.box(place.outer, normal);
  paint_caption(canvas, w, place, active, picture.hits);
  if (has_menu_bar(w)) {
    int inset = place.framed ? 1 : 0;
    paint_menu_bar(canvas, w, place.caption.row + 1, place.outer.column + inset,
                   place.outer.columns - 2 * inset, picture.hits);
  }
  CellRect client{place.client_row, place.client_column, w.height, w.width};
  // Controls and grid cells are cut at the client's edge, so they cannot overwrite the frame or
  // the menu bar. The clip has to be cleared before the next window is painted.
  canvas.set_clip(client);
  if (w.kind == WindowKind::dialog) {
    for (HWND child : w.children) {
      const Window* c = source.window(child);
      if (!shown(c)) continue;
      ControlPaint paint;
      paint.control = c;
      paint.top_level = w.hwnd;
      paint.origin_row = place.client_row;
      paint.origin_column = place.client_column;
      paint.focused = active && w.focus == child;
      if (c->control == ControlKind::icon) paint.icon = source.icon(c->caption);
      if (list_left) {
        auto left = list_left->find(child);
        if (left != list_left->end()) paint.list_left = left->second;
      }
      // paint_control appends its regions, so those from this index on belong to this control and
      // the search below skips the lines of other lists.
      std::size_t hits_before = picture.hits.size();
      CellRect cursor = paint_control(canvas, paint, picture.hits);
      if (paint.focused) {
        picture.target.focus = control_rect(paint);
        if (cursor.row >= 0) picture.cursor = cursor;
        // In a list taller than the view, its selected line is what must be seen.
        for (std::size_t i = hits_before; i < picture.hits.size(); ++i) {
          const HitRegion& hit = picture.hits[i];
          if (hit.kind == HitKind::list_line && hit.index == c->selection) {
            picture.target.focus = hit.rect;
          }
        }
      }
    }
  }
  paint_grid(canvas, w, place, w.kind == WindowKind::dialog);
  canvas.clear_clip();
  if (active && w.kind == WindowKind::frame && w.grid.cursor_row >= 0) {
    // The terminal window: its cursor is the focus, and its prompt rows at the bottom matter
    // more than its title at the top.
    picture.cursor =
        CellRect{client.row + w.grid.cursor_row, client.column + w.grid.cursor_column, 1, 1};
    picture.target.focus = picture.cursor;
    picture.target.prefer_end = true;
  }
}

}  // namespace

// The result is a size only; row and column stay 0. With neither art nor label, the name "mail"
// and the caption "Inbox" give 2 rows and width 6, for "[mail]" against 5. The caption counts for
// at most 16 cells, as paint_desktop cuts it there.
CellRect icon_size(const IconTemplate* icon, std::string_view name, std::string_view caption) {
  int width = std::min(icon_label_width, text::text_width(caption));
  int rows = 1;
  if (icon && !icon->art.empty()) {
    for (const std::string& line : icon->art)
      width = std::max(width, static_cast<int>(line.size()));
    rows += static_cast<int>(icon->art.size());
  } else {
    // "[label]" or "[name]" in place of the art.
    std::string_view text = icon && !icon->label.empty() ? std::string_view(icon->label) : name;
    width = std::max(width, static_cast<int>(text.size()) + 2);
    rows += 1;
  }
  return CellRect{0, 0, rows, std::max(width, 4)};
}

WindowPlace place_window(const Window& w, const WindowPlace* owner, int screen_rows,
                         int screen_columns) {
  WindowPlace place;
  // A frame window with a border gets the box too, where the screen has the room for it: on a
  // screen just its size its cells matter more than its edges.
  bool bordered = w.kind == WindowKind::frame && (w.window_style & WS_BORDER) &&
                  screen_rows >= w.height + 2 + (has_menu_bar(w) ? 1 : 0) &&
                  screen_columns >= w.width + 2;
  bool framed = w.kind == WindowKind::dialog || bordered;
  place.framed = framed;
  // The caption sits in the box's top edge, so a box adds 2 rows where a plain window adds 1. A 25
  // by 80 frame window takes 26 by 80; with a border and a menu bar it takes 28 by 82, and gets
  // its box only on a screen at least that big.
  int rows = w.height + (framed ? 2 : 1) + (has_menu_bar(w) ? 1 : 0);
  int columns = w.width + (framed ? 2 : 0);
  int row = std::max(0, w.y);
  int column = std::max(0, w.x);
  if (framed && w.x == 0 && w.y == 0) {
    CellRect around = owner ? owner->outer : CellRect{0, 0, screen_rows, screen_columns};
    // A 10 by 40 dialog without a menu bar takes 12 by 42, so on a 24 by 80 screen it lands at row
    // 6, column 19. One larger than what it is centred on could get a negative position, which the
    // clamp turns into 0.
    row = std::max(0, around.row + (around.rows - rows) / 2);
    column = std::max(0, around.column + (around.columns - columns) / 2);
  }
  place.outer = CellRect{row, column, rows, std::max(columns, 1)};
  place.caption = CellRect{row, column, 1, place.outer.columns};
  place.client_row = row + 1 + (has_menu_bar(w) ? 1 : 0);
  place.client_column = column + (framed ? 1 : 0);
  return place;
}

// The active window counts only if the loop meets it shown and not minimized. The result is 0 when
// no window passes, and paint_desktop then lets the active icon take the view.
HWND keyboard_window(const WindowSource& source) {
  HWND newest = 0;
  HWND active = source.active();
  bool active_shown = false;
  for (HWND hwnd : source.top_levels()) {
    const Window* w = source.window(hwnd);
    if (!shown(w) || w->minimized) continue;
    newest = hwnd;
    if (hwnd == active) active_shown = true;
  }
  return active_shown ? active : newest;
}

DesktopPicture paint_desktop(const WindowSource& source, int screen_rows, int screen_columns,
                             const MenuPopup* menu, const std::map<HWND, int>* list_left) {
  DesktopPicture picture;
  std::vector<HWND> order;
  std::vector<HWND> icons;
  for (HWND hwnd : source.top_levels()) {
    const Window* w = source.window(hwnd);
    if (!shown(w)) continue;
    (w->minimized ? icons : order).push_back(hwnd);
  }
  HWND active = keyboard_window(source);
  if (active) {
    // keyboard_window accepts a window by the same test that filled order, so active is found
    // here. Keep the two tests alike: erasing end() is undefined.
    order.erase(std::find(order.begin(), order.end(), active));
    order.push_back(active);
  }
  picture.focus_window = active;

  int content_rows = screen_rows;
  int content_columns = screen_columns;
  // Owners are placed before what they own, whatever the drawing order.
  auto place_with_owner = [&](auto& self, HWND hwnd, int depth) -> const WindowPlace* {
    // A std::map leaves its elements in place on insertion, so pointers handed out here stay good
    // while the recursion adds more places.
    auto done = picture.places.find(hwnd);
    if (done != picture.places.end()) return &done->second;
    // An owner that is hidden or an icon is not in order and yields null, so its dialog is centred
    // on the screen. The depth limit ends the recursion should owners form a circle.
    if (std::find(order.begin(), order.end(), hwnd) == order.end() || depth > 16) return nullptr;
    const Window& w = *source.window(hwnd);
    const WindowPlace* owner = w.owner ? self(self, w.owner, depth + 1) : nullptr;
    WindowPlace place = place_window(w, owner, screen_rows, screen_columns);
    content_rows = std::max(content_rows, place.outer.bottom());
    content_columns = std::max(content_columns, place.outer.right());
    return &(picture.places[hwnd] = place);
  };
  for (HWND hwnd : order) place_with_owner(place_with_owner, hwnd, 0);
  int icon_rows = 0;
  for (HWND hwnd : icons) {
    const Window& w = *source.window(hwnd);
    std::string name = w.drawn_icon.empty() ? w.icon : w.drawn_icon;
    icon_rows = std::max(icon_rows, icon_size(source.icon(name), name, w.caption).rows);
  }
  picture.canvas = Canvas(content_rows, content_columns);
  Canvas& canvas = picture.canvas;

  for (HWND hwnd : order) {
    const Window& w = *source.window(hwnd);
    const WindowPlace& place = picture.places[hwnd];
    bool is_active = hwnd == active;
    // Set before painting: the caption is the default focus, which paint_window replaces when it
    // finds a focused control or a terminal cursor.
    if (is_active) {
      picture.target.window = place.outer;
      picture.target.focus = place.caption;
    }
    paint_window(source, canvas, w, place, is_active, list_left, picture);
  }

  // Icons along the bottom of the desktop, left to right, as a minimized window shows.
  int column = 1;
  for (HWND hwnd : icons) {
    const Window& w = *source.window(hwnd);
    // The same choice of name as in the measuring loop above; a different one could give an icon
    // taller than icon_rows, running past the bottom.
    std::string name = w.drawn_icon.empty() ? w.icon : w.drawn_icon;
    const IconTemplate* icon = source.icon(name);
    CellRect size = icon_size(icon, name, w.caption);
    // The icons share a top row, and the tallest ends on the last row. With 24 rows and icons of 5
    // and 2 rows, both start at row 19 and cover 19 to 23 and 19 to 20.
    CellRect r{content_rows - icon_rows, column, size.rows, size.columns};
    canvas.fill(r, ' ', normal);
    if (icon && !icon->art.empty()) {
      for (int i = 0; i < static_cast<int>(icon->art.size()); ++i) {
        canvas.put_text(r.row + i, r.column, icon->art[i], normal);
      }
    } else {
      std::string text = icon && !icon->label.empty() ? icon->label : name;
      canvas.put_text(r.row, r.column, "[" + text + "]", normal);
    }
    std::string label = w.caption.substr(0, text::prefix_fitting(w.caption, icon_label_width));
    CellAttribute a = hwnd == source.active() ? caption_active : normal;
    canvas.put_text(r.bottom() - 1, r.column, label, a);
    picture.hits.push_back(HitRegion{r, HitKind::icon, hwnd, 0, -1});
    if (active == 0 && hwnd == source.active()) {
      picture.target.window = r;
      picture.target.focus = r;
    }
    column += size.columns + 2;
  }

  if (menu) {
    // Kept on the desktop: a menu opened near its bottom or right edge goes up or left.
    MenuPopup shown_menu = *menu;
    CellRect r = menu_rect(shown_menu);
    // A 10-row menu at row 20 of a 24-row picture moves up to row 14. The max is applied last, so
    // a menu taller than the picture starts at row 0. Only the copy moves; the caller's anchor
    // stays.
    shown_menu.anchor_row = std::max(0, std::min(r.row, content_rows - r.rows));
    shown_menu.anchor_column = std::max(0, std::min(r.column, content_columns - r.columns));
    paint_menu(canvas, shown_menu, picture.hits);
    picture.target.focus = menu_rect(shown_menu);
    picture.cursor = CellRect{-1, -1, 0, 0};
  }
  return picture;
}

}  // namespace platform::win::tty
