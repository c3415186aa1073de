/*
 * Turns one control's window record into canvas cells. paint_control works out the rectangle,
 * picks the painter for the control's kind and hands back the text cursor, which only the edit
 * painter can set. Sizes and positions are in cells, while the caret and the marked letter are
 * byte offsets into UTF-8 text, so the painters go through text_width and prefix_fitting to get
 * from one to the other. Nothing is kept between calls: the results are the cells, the entries
 * added to hits_r and the returned rectangle.
 */
#include "platform/win/tty/control_painter.h"

#include <algorithm>
#include <string>

#include "platform/text/utf8.h"
#include "platform/win/tty/mnemonic.h"

namespace platform::win::tty {

namespace {

using platform::text::prefix_fitting;
using platform::text::skip_columns;
using platform::text::text_width;

constexpr CellAttribute normal = default_cell_attribute;
constexpr CellAttribute reverse = cell_attribute(7, 0, true);
constexpr CellAttribute field = cell_attribute(7, 0) | underline_attribute;

// Writes a label with its mnemonic underlined; returns the cells written.
int put_label(Canvas& canvas, int row, int column, int width, std::string_view label,
              CellAttribute attribute, bool mark) {
  MnemonicLabel m = parse_mnemonic(label);
  if (width <= 0) return 0;
  std::string_view shown = std::string_view(m.text).substr(0, prefix_fitting(m.text, width));
  int n = canvas.put_text(row, column, shown, attribute);
  // The marked letter is a byte offset into the text without its '&'. If the label was cut before
  // that letter, there is nothing to underline.
  if (mark && m.marked >= 0 && static_cast<std::size_t>(m.marked) < shown.size()) {
    canvas.underline(row, column + text_width(shown.substr(0, m.marked)));
  }
  return n;
}

// Splits at line feeds (a CR before one is dropped), then breaks long lines at blanks.
std::vector<std::string> wrap_lines(std::string_view text, int width) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // The test is <= so that text ending in a line feed still yields its last, empty line: "a\n"
  // gives "a" and "". Empty text gives one empty line.
  while (start <= text.size()) {
    std::size_t nl = text.find('\n', start);
    std::string line(text.substr(start, nl == std::string_view::npos ? text.npos : nl - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    while (width > 0 && text_width(line) > width) {
      // The last blank within the width, else as much as fits (at least one character).
      std::size_t fits = prefix_fitting(line, width);
      // The search includes the position just past the fitting part, so a word that ends exactly
      // at the edge stays whole: "hello world" at width 5 has its blank at 5 and gives "hello" and
      // "world".
      std::size_t cut = fits < line.size() ? line.rfind(' ', fits) : std::string::npos;
      if (cut == std::string::npos || cut == 0) cut = std::max<std::size_t>(fits, 1);
      out.push_back(line.substr(0, cut));
      // Only the one blank at the break is dropped. paint_static relies on this when it counts its
      // way through the unwrapped text.
      line.erase(0, cut < line.size() && line[cut] == ' ' ? cut + 1 : cut);
    }
    out.push_back(line);
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return out;
}

void paint_button(Canvas& canvas, const Window& c, const CellRect& r, bool focused) {
  bool is_default = c.control_style & style::default_button;
  int label_width = text_width(parse_mnemonic(c.caption).text);
  // "[ OK ]", or "[OK]" when the button is narrow, or the bare label when even that is wide.
  std::string open = is_default ? "<" : "[";
  std::string close = is_default ? ">" : "]";
  // For the two-cell label "OK", six columns or more give "[ OK ]", four or five give "[OK]", and
  // fewer leave the bare label, which put_label cuts to the width.
  if (label_width + 4 <= r.columns) {
    open += ' ';
    close.insert(close.begin(), ' ');
  } else if (label_width + 2 > r.columns) {
    open.clear();
    close.clear();
  }
  int width = std::min(r.columns, label_width + static_cast<int>(open.size() + close.size()));
  int column = r.column + (r.columns - width) / 2;
  int row = r.row + (r.rows - 1) / 2;
  CellAttribute a = focused ? reverse : normal;
  // Only the cells of the label and its brackets take the attribute, so the focus highlight does
  // not cover the whole of a larger button.
  canvas.fill(CellRect{row, column, 1, width}, ' ', a);
  canvas.put_text(row, column, open, a);
  int n = put_label(canvas, row, column + static_cast<int>(open.size()),
                    width - static_cast<int>(open.size()), c.caption, a, c.enabled);
  canvas.put_text(row, column + static_cast<int>(open.size()) + n, close, a);
}

void paint_check(Canvas& canvas, const Window& c, const CellRect& r, bool focused) {
  std::string mark;
  if (c.control == ControlKind::radio_button) {
    mark = c.check ? "(*) " : "( ) ";
  } else {
    mark = c.check == 2 ? "[-] " : c.check ? "[X] " : "[ ] ";
  }
  CellAttribute a = focused ? reverse : normal;
  int row = r.row + (r.rows - 1) / 2;
  // The mark is plain ASCII, one byte a cell, so substr can cut it to a control narrower than four
  // columns; put_label then gets no width and draws nothing.
  canvas.put_text(row, r.column, mark.substr(0, std::max(0, std::min<int>(4, r.columns))), a);
  put_label(canvas, row, r.column + 4, r.columns - 4, c.caption, a, c.enabled);
}

void paint_static(Canvas& canvas, const Window& c, const CellRect& r) {
  // Wrapped without the '&' markers, which take no cell; the marked letter is found again by
  // its place in the text.
  MnemonicLabel m = parse_mnemonic(c.caption);
  std::vector<std::string> lines = wrap_lines(m.text, r.columns);
  // Byte offset in m.text at which the current line starts. With "Save all &files" at width 8 the
  // marked letter is at 9: the first line takes 8 bytes and its blank one more, so the second line
  // starts at 9 and its first letter is underlined.
  int consumed = 0;
  for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
    const std::string& line = lines[i];
    int length = static_cast<int>(line.size());
    if (i < r.rows) {
      int width = text_width(line);
      int column = r.column;
      if (c.control_style & style::center) column += std::max(0, (r.columns - width) / 2);
      if (c.control_style & style::right) column += std::max(0, r.columns - width);
      std::string_view shown = std::string_view(line).substr(0, prefix_fitting(line, r.columns));
      canvas.put_text(r.row + i, column, shown, normal);
      int at = m.marked - consumed;
      if (c.enabled && at >= 0 && at < static_cast<int>(shown.size())) {
        canvas.underline(r.row + i, column + text_width(shown.substr(0, at)));
      }
    }
    consumed += length;
    // The blank or line feed the line was broken at.
    if (consumed < static_cast<int>(m.text.size()) &&
        (m.text[consumed] == ' ' || m.text[consumed] == '\n' || m.text[consumed] == '\r')) {
      // wrap_lines drops a CR together with the line feed after it, so both are skipped here.
      consumed += m.text[consumed] == '\r' ? 2 : 1;
    }
  }
}

// The part of a line shown from column `left` on, `width` columns of it; a wide character cut
// by the left edge leaves a blank.
std::string shown_part(std::string_view line, int left, int width) {
  int overshoot = 0;
  std::size_t from = skip_columns(line, left, &overshoot);
  // The filler blanks count against the width, so the text after them gets that much less room and
  // the result never exceeds the control.
  std::string out(static_cast<std::size_t>(std::min(overshoot, std::max(0, width))), ' ');
  std::string_view rest = line.substr(from);
  out.append(rest.substr(0, prefix_fitting(rest, width - static_cast<int>(out.size()))));
  return out;
}

CellRect paint_edit(Canvas& canvas, const Window& c, const CellRect& r, bool focused) {
  std::string text = c.caption;
  if (c.control_style & style::password) {
    // One '*' a character, however many bytes and columns it takes.
    text.assign(text::count_characters(text), '*');
  }
  CellRect cursor{-1, -1, 0, 0};
  // A byte offset into the caption, not into the '*' text; the clamp keeps the substr calls below
  // within the caption.
  int caret = std::clamp(c.caret, 0, static_cast<int>(c.caption.size()));
  if (c.control_style & style::multi_line) {
    // Width 0 turns off breaking at blanks, so the line numbers agree with the line feeds counted
    // below. Long lines scroll sideways instead.
    std::vector<std::string> lines = wrap_lines(text, 0);
    // Caret line and column (in cells) within the text.
    int caret_line = 0;
    std::size_t line_start = 0;
    for (int i = 0; i < caret; ++i) {
      if (c.caption[i] == '\n') {
        ++caret_line;
        line_start = static_cast<std::size_t>(i) + 1;
      }
    }
    std::string_view before = std::string_view(c.caption).substr(line_start, caret - line_start);
    // The caret may stand between a CR and its line feed. The drawn line has no CR, so it must not
    // count towards the column either.
    if (!before.empty() && before.back() == '\r') before.remove_suffix(1);
    int caret_column = text_width(before);
    int first = std::max(0, caret_line - r.rows + 1);
    int left = edit_scroll(caret_column, r.columns);
    canvas.fill(r, ' ', field);
    for (int i = 0; i < r.rows && first + i < static_cast<int>(lines.size()); ++i) {
      canvas.put_text(r.row + i, r.column, shown_part(lines[first + i], left, r.columns), field);
    }
    if (focused)
      cursor = CellRect{r.row + caret_line - first, r.column + caret_column - left, 1, 1};
    return cursor;
  }
  int caret_column = text_width(std::string_view(c.caption).substr(0, caret));
  if (c.control_style & style::password) {
    // One '*' a character.
    caret_column =
        static_cast<int>(text::count_characters(std::string_view(c.caption).substr(0, caret)));
  }
  int left = edit_scroll(caret_column, r.columns);
  int row = r.row + (r.rows - 1) / 2;
  // The underscores go in first and the text over them, so they remain only in the cells the text
  // does not reach.
  canvas.fill(CellRect{row, r.column, 1, r.columns}, '_', field);
  canvas.put_text(row, r.column, shown_part(text, left, r.columns), field);
  if (focused) cursor = CellRect{row, r.column + caret_column - left, 1, 1};
  return cursor;
}

void paint_list(Canvas& canvas, const Window& c, const CellRect& r, bool focused, int left,
                HWND top_level, std::vector<HitRegion>& hits_r) {
  int count = static_cast<int>(c.lines.size());
  int first = std::clamp(c.top_line, 0, std::max(0, count - 1));
  int column_width = r.columns;
  if (c.control_style & style::multi_column) {
    ListColumns layout = list_columns(c);
    column_width = std::min(r.columns, layout.column_width);
    first -= first % layout.rows;  // it shows whole columns
  }
  // The last column may show only in part, as it would in a window.
  int columns = std::max(1, (r.columns + column_width - 1) / std::max(1, column_width));
  // A column shown in part counts as shown: 20 cells with columns of 8 give 3 columns, the last 4
  // cells wide, and no arrow appears on account of lines that are merely cut there.
  int shown = r.rows * columns;
  bool scrolls = first > 0 || first + shown < count;
  canvas.fill(r, ' ', normal);
  for (int i = 0; i < shown && first + i < count; ++i) {
    int line = first + i;
    int column = r.column + (i / r.rows) * column_width;
    int width = std::min(column_width, r.right() - column);
    // Keeps the last cell of the row free for the arrows. The hit region shrinks with it, so a
    // click on an arrow does not land on a line.
    if (scrolls && column + width >= r.right()) width = r.right() - 1 - column;
    if (width <= 0) continue;
    bool selected = line == c.selection;
    // The selected line is reversed with or without the focus; the focused list sets one more
    // attribute so that the two can be told apart.
    CellAttribute a = selected ? (focused ? cell_attribute(7, 0, true, true) : reverse) : normal;
    CellRect cell{r.row + i % r.rows, column, 1, width};
    if (selected) canvas.fill(cell, ' ', a);
    canvas.put_text(cell.row, cell.column,
                    shown_part(c.lines.at(static_cast<std::size_t>(line)), left, width), a);
    hits_r.push_back(HitRegion{cell, HitKind::list_line, top_level, c.hwnd, line});
  }
  if (scrolls) {
    int column = r.right() - 1;
    if (first > 0) canvas.put_text(r.row, column, "^", normal);
    if (first + shown < count) canvas.put_text(r.bottom() - 1, column, "v", normal);
  }
}

void paint_group(Canvas& canvas, const Window& c, const CellRect& r) {
  canvas.box(r, normal);
  MnemonicLabel m = parse_mnemonic(c.caption);
  // The text goes over the frame already drawn. The six cells set aside are a corner, an edge cell
  // and a blank on each side: in 12 columns the label gets at most cells 3 to 8, with blanks at 2
  // and 9.
  if (!m.text.empty() && r.columns > 6) {
    canvas.put_text(r.row, r.column + 2, " ", normal);
    int n = put_label(canvas, r.row, r.column + 3, r.columns - 6, c.caption, normal, c.enabled);
    canvas.put_text(r.row, r.column + 3 + n, " ", normal);
  }
}

void paint_icon(Canvas& canvas, const CellRect& r, const IconTemplate* icon,
                std::string_view name) {
  if (!icon) {
    put_label(canvas, r.row, r.column, r.columns, name, normal, false);
    return;
  }
  for (int i = 0; i < r.rows && i < static_cast<int>(icon->art.size()); ++i) {
    const std::string& art = icon->art[i];
    canvas.put_text(r.row + i, r.column,
                    std::string_view(art).substr(0, prefix_fitting(art, r.columns)), normal);
  }
}

}  // namespace

int list_left_limit(const Window& list) {
  if (list.control_style & style::multi_column) return 0;
  // The extent is rounded up to whole cells: 161 pixels make 21 cells, so a list 20 wide whose
  // lines are no longer than that can move by 1.
  int longest = std::max((list.horizontal_extent + 7) / 8, list.lines.widest());
  return std::max(0, longest - std::max(1, list.width));
}

int edit_scroll(int caret, int width) {
  if (width <= 0) return 0;
  // The caret may take any cell up to the last without scrolling: at width 10, caret 9 gives 0,
  // while caret 12 gives 3 and shows the caret in cell 9.
  return std::max(0, caret - width + 1);
}

CellRect control_rect(const ControlPaint& paint) {
  const Window& c = *paint.control;
  // At least one cell each way, even for a control of size zero; paint_list divides by the number
  // of rows.
  return CellRect{paint.origin_row + c.y, paint.origin_column + c.x, std::max(1, c.height),
                  std::max(1, c.width)};
}

CellRect paint_control(Canvas& canvas, const ControlPaint& paint, std::vector<HitRegion>& hits_r) {
  const Window& c = *paint.control;
  CellRect r = control_rect(paint);
  CellRect cursor{-1, -1, 0, 0};
  // A disabled control is drawn without focus even if the caller says it has it, so it gets
  // neither highlight nor text cursor.
  bool focused = paint.focused && c.enabled;
  switch (c.control) {
    case ControlKind::push_button:
      paint_button(canvas, c, r, focused);
      break;
    case ControlKind::check_box:
    case ControlKind::radio_button:
      paint_check(canvas, c, r, focused);
      break;
    case ControlKind::static_text:
      paint_static(canvas, c, r);
      break;
    case ControlKind::edit:
      cursor = paint_edit(canvas, c, r, focused);
      break;
    case ControlKind::list_box:
      // Goes in before paint_list adds the regions of the lines, which overlap this one and so
      // come after it in hits_r. The return below keeps the list from being added a second time
      // after the switch.
      hits_r.push_back(HitRegion{r, HitKind::control, paint.top_level, c.hwnd, -1});
      paint_list(canvas, c, r, focused, std::clamp(paint.list_left, 0, list_left_limit(c)),
                 paint.top_level, hits_r);
      return cursor;
    case ControlKind::group_box:
      paint_group(canvas, c, r);
      return cursor;  // clicks go to what the group holds
    case ControlKind::frame:
      canvas.box(r, normal);
      return cursor;
    case ControlKind::icon:
      paint_icon(canvas, r, paint.icon, c.caption);
      return cursor;
  }
  // Reached by buttons, check boxes, static text and edits. Frames and icons have returned by now
  // and leave no region for clicks.
  hits_r.push_back(HitRegion{r, HitKind::control, paint.top_level, c.hwnd, -1});
  return cursor;
}

}  // namespace platform::win::tty
