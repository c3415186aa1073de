#pragma once
// The state of every window, as plain records. The model owns them; backends and tests read
// them through find_window() (window.h) and must change them only through the window functions,
// so that the program hears of every change in the order a user would cause it.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/win/list_lines.h"
#include "platform/win/win_types.h"

namespace platform::win {

using WindowProc = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;
// Returns true when it handled the message; unhandled messages get the dialog defaults.
using DialogProc = std::function<bool(HWND, UINT, WPARAM, LPARAM)>;

// A window class for RegisterClass (window.h).
struct WindowClass {
  std::string name;
  WindowProc proc;        // required
  std::string icon = {};  // shown while a window of the class is minimized
  std::string menu = {};  // menu template given to windows created without one
};

enum class WindowKind { frame, dialog, control };

enum class ControlKind {
  push_button,
  check_box,
  radio_button,
  static_text,
  edit,
  list_box,
  group_box,
  frame,  // a plain rectangle (a hidden frame often only marks an area the program paints)
  icon,   // a static showing the icon named by its text
};

// Control style bits, as the templates give them.
namespace style {
constexpr unsigned default_button = 1u << 0;  // push button pressed by Enter
constexpr unsigned sorted = 1u << 1;          // list box keeps its lines sorted (case-blind)
constexpr unsigned multi_column = 1u << 2;    // list box shows several columns
constexpr unsigned password = 1u << 3;        // edit shows its text hidden
constexpr unsigned read_only = 1u << 4;       // edit the user cannot change
constexpr unsigned three_state = 1u << 5;     // check box with a third (grey) state 2
constexpr unsigned group = 1u << 6;           // starts a group (radio buttons, Tab stops)
constexpr unsigned no_select = 1u << 7;       // list box keeps no selection
constexpr unsigned hidden = 1u << 8;          // created invisible
constexpr unsigned disabled = 1u << 9;        // created disabled
constexpr unsigned hscroll = 1u << 10;        // list box scrolls sideways
constexpr unsigned multi_line = 1u << 11;     // edit or static that holds several lines
constexpr unsigned center = 1u << 12;         // static text centred
constexpr unsigned right = 1u << 13;          // static text right-aligned
constexpr unsigned no_tab_stop = 1u << 14;    // not reached by Tab
}  // namespace style

struct MenuItem {
  int id = 0;  // the WM_COMMAND / WM_SYSCOMMAND id; 0 for a separator or a popup
  std::string text;
  bool separator = false;
  bool grayed = false;
  bool checked = false;
  std::vector<MenuItem> items;  // a popup's items
};

struct Menu {
  std::string name;  // template name, empty for a system menu
  std::vector<MenuItem> items;
};

// Colour attribute of a cell: bits 0-2 foreground, 3-5 background, 6 reverse, 7 bold.
// Colours are 0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white.
using CellAttribute = std::uint16_t;
constexpr CellAttribute cell_attribute(int foreground, int background, bool reverse = false,
                                       bool bold = false) {
  return static_cast<CellAttribute>((foreground & 7) | ((background & 7) << 3) |
                                    (reverse ? 0x40 : 0) | (bold ? 0x80 : 0));
}
constexpr CellAttribute default_cell_attribute = 7;  // white on black

struct Cell {
  // One character in UTF-8 with its combining marks; empty and no tail: not painted (a
  // dialog's controls show through).
  std::string text;
  bool tail = false;  // the right half of the wide character in the cell before
  CellAttribute attribute = default_cell_attribute;
  bool painted() const { return tail || !text.empty(); }
};

// What the paint handler of a window drew, client rows by client columns.
struct CellGrid {
  int rows = 0;
  int columns = 0;
  std::vector<Cell> cells;  // row-major
  // Where the text cursor shows, -1 when hidden.
  int cursor_row = -1;
  int cursor_column = -1;

  const Cell& at(int row, int column) const { return cells[row * columns + column]; }
  Cell& at(int row, int column) { return cells[row * columns + column]; }
  void resize(int new_rows, int new_columns);  // keeps what overlaps
};

struct Window {
  HWND hwnd = 0;
  WindowKind kind = WindowKind::frame;
  HWND owner = 0;  // frame and dialog: the owner window; control: its dialog
  std::string class_name;
  std::string template_name;  // dialogs: the template they were made from
  std::string caption;        // frame/dialog caption; control text
  unsigned window_style = 0;  // WS_* of a frame window
  // Position and size in character cells: top-levels on the screen, controls in the dialog's
  // client area. For frame windows and dialogs width and height are the client size.
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool visible = false;
  bool enabled = true;
  bool minimized = false;
  bool destroyed = false;

  std::string icon;        // shown while minimized unless the program paints another
  std::string drawn_icon;  // the icon the paint handler drew last while minimized
  Menu menu;
  Menu system_menu;

  CellGrid grid;  // frame windows and dialogs with a paint handler
  bool needs_paint = false;

  std::vector<HWND> children;  // a dialog's controls in template order
  HWND focus = 0;              // a dialog's focused control

  // Dialogs.
  bool modal = false;
  bool ended = false;  // EndDialog was called
  int end_result = 0;

  // Controls.
  int id = 0;
  ControlKind control = ControlKind::static_text;
  unsigned control_style = 0;  // style:: bits
  int check = 0;               // check box 0/1/2, radio button 0/1
  ListLines lines;             // list box
  int selection = -1;          // list box selected line, -1 none
  int top_line = 0;            // list box first line shown
  int horizontal_extent = 0;   // list box width of its longest line, in pixels (8 a cell)
  int limit = 0;               // edit: most characters, 0 no limit
  int caret = 0;               // edit: insertion point

  WindowProc proc;         // frame windows
  LPARAM user_data = 0;    // the program's own word for the window (SetWindowData)
  DialogProc dialog_proc;  // dialogs
};

// How a list box lays its lines out: down each column of `rows` lines, then on into the next.
// A multi-column list's columns are as wide as its longest line and two blanks (at most the
// list); `whole_columns` of them show in full. Other lists have one column.
struct ListColumns {
  int rows = 1;
  int column_width = 1;
  int whole_columns = 1;
};
ListColumns list_columns(const Window& list);

}  // namespace platform::win
