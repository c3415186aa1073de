#pragma once
// Draws one control of a dialog in character cells:
//   push button   [ OK ]   default button  < OK >
//   check box     [X] text   [ ] text   [-] text (third state)
//   radio button  (*) text   ( ) text
//   edit          text followed by '_' up to its width; hidden input shows '*'
//   list box      its lines from the first shown, the selected one in reverse, '^' / 'v' in
//                 the last column when lines lie above / below
//   group box     a frame with its text in the top edge
// The focused control is drawn in reverse (a list: its selected line); mnemonic letters are
// underlined; a disabled control shows without its mnemonic.

#include <vector>

#include "platform/win/dialog_template.h"
#include "platform/win/tty/canvas.h"
#include "platform/win/tty/hit_region.h"
#include "platform/win/window_record.h"

namespace platform::win::tty {

struct ControlPaint {
  const Window* control = nullptr;
  HWND top_level = 0;
  int origin_row = 0;  // canvas cell of the dialog's client (0, 0)
  int origin_column = 0;
  bool focused = false;
  const IconTemplate* icon = nullptr;  // icon controls: their template, when known
  int list_left = 0;                   // list boxes: first column of their lines shown
};

// The control's rectangle on the canvas.
CellRect control_rect(const ControlPaint& paint);

// Draws the control and records where clicks on it land. Returns the cell of the text cursor
// for a focused edit (a 1 by 1 rectangle), else a rectangle at row -1.
CellRect paint_control(Canvas& canvas, const ControlPaint& paint, std::vector<HitRegion>& hits_r);

// How far a list box's lines can be moved sideways: the longest line (or the extent the
// program set, 8 pixels a cell) less the list's width; 0 for multi-column lists.
int list_left_limit(const Window& list);

// The first character shown by an edit `width` cells wide whose caret is at `caret`: the
// caret stays in view (with a cell of its own after the text), the text as far left as it can.
int edit_scroll(int caret, int width);

}  // namespace platform::win::tty
