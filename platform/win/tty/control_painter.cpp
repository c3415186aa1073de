#include "platform/win/tty/control_painter.h"

#include <algorithm>
#include <string>

#include "platform/win/tty/mnemonic.h"

namespace platform::win::tty {

namespace {

constexpr CellAttribute normal = default_cell_attribute;
constexpr CellAttribute reverse = cell_attribute(7, 0, true);
constexpr CellAttribute field = cell_attribute(7, 0) | underline_attribute;

// Writes a label with its mnemonic underlined; returns the cells written.
int put_label(Canvas& canvas, int row, int column, int width, std::string_view label,
              CellAttribute attribute, bool mark) {
  MnemonicLabel m = parse_mnemonic(label);
  int n = std::min(width, static_cast<int>(m.text.size()));
  if (n <= 0) return 0;
  canvas.put_text(row, column, std::string_view(m.text).substr(0, n), attribute);
  if (mark && m.marked >= 0 && m.marked < n) {
    canvas.put(row, column + m.marked,
               CanvasCell{m.text[m.marked], Glyph::none,
                          static_cast<CellAttribute>(attribute | underline_attribute)});
  }
  return n;
}

// Splits at line feeds (a CR before one is dropped), then breaks long lines at blanks.
std::vector<std::string> wrap_lines(std::string_view text, int width) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t nl = text.find('\n', start);
    std::string line(text.substr(start, nl == std::string_view::npos ? text.npos : nl - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    while (width > 0 && static_cast<int>(line.size()) > width) {
      std::size_t cut = line.rfind(' ', width);
      if (cut == std::string::npos || cut == 0) cut = width;
      out.push_back(line.substr(0, cut));
      line.erase(0, line[cut] == ' ' ? cut + 1 : cut);
    }
    out.push_back(line);
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return out;
}

void paint_button(Canvas& canvas, const Window& c, const CellRect& r, bool focused) {
  bool is_default = c.control_style & style::default_button;
  MnemonicLabel m = parse_mnemonic(c.caption);
  std::string open = is_default ? "< " : "[ ";
  std::string close = is_default ? " >" : " ]";
  int label_width = static_cast<int>(m.text.size() + 4);
  int width = std::min(r.columns, label_width);
  int column = r.column + std::max(0, (r.columns - label_width) / 2);
  int row = r.row + (r.rows - 1) / 2;
  CellAttribute a = focused ? reverse : normal;
  canvas.fill(CellRect{row, column, 1, width}, ' ', a);
  canvas.put_text(row, column, open.substr(0, std::min<int>(2, width)), a);
  put_label(canvas, row, column + 2, width - 4, c.caption, a, c.enabled);
  if (width >= label_width) canvas.put_text(row, column + label_width - 2, close, a);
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
  canvas.put_text(row, r.column, mark.substr(0, std::max(0, std::min<int>(4, r.columns))), a);
  put_label(canvas, row, r.column + 4, r.columns - 4, c.caption, a, c.enabled);
}

void paint_static(Canvas& canvas, const Window& c, const CellRect& r) {
  std::vector<std::string> lines = wrap_lines(c.caption, r.columns);
  for (int i = 0; i < r.rows && i < static_cast<int>(lines.size()); ++i) {
    const std::string& line = lines[i];
    int shown = static_cast<int>(parse_mnemonic(line).text.size());
    int column = r.column;
    if (c.control_style & style::center) column += std::max(0, (r.columns - shown) / 2);
    if (c.control_style & style::right) column += std::max(0, r.columns - shown);
    put_label(canvas, r.row + i, column, r.columns, line, normal, c.enabled);
  }
}

CellRect paint_edit(Canvas& canvas, const Window& c, const CellRect& r, bool focused) {
  std::string text = c.caption;
  if (c.control_style & style::password) text.assign(text.size(), '*');
  CellRect cursor{-1, -1, 0, 0};
  if (c.control_style & style::multi_line) {
    std::vector<std::string> lines = wrap_lines(text, 0);
    // Caret line and column within the text.
    int caret = std::clamp(c.caret, 0, static_cast<int>(c.caption.size()));
    int caret_line = 0, caret_column = 0;
    for (int i = 0; i < caret; ++i) {
      if (c.caption[i] == '\n') {
        ++caret_line;
        caret_column = 0;
      } else if (c.caption[i] != '\r') {
        ++caret_column;
      }
    }
    int first = std::max(0, caret_line - r.rows + 1);
    int left = edit_scroll(caret_column, r.columns);
    canvas.fill(r, ' ', field);
    for (int i = 0; i < r.rows && first + i < static_cast<int>(lines.size()); ++i) {
      const std::string& line = lines[first + i];
      if (left < static_cast<int>(line.size())) {
        canvas.put_text(r.row + i, r.column, std::string_view(line).substr(left, r.columns), field);
      }
    }
    if (focused) cursor = CellRect{r.row + caret_line - first, r.column + caret_column - left, 1, 1};
    return cursor;
  }
  int length = static_cast<int>(text.size());
  int caret = std::clamp(c.caret, 0, length);
  int left = edit_scroll(caret, r.columns);
  int row = r.row + (r.rows - 1) / 2;
  canvas.fill(CellRect{row, r.column, 1, r.columns}, '_', field);
  if (left < length) {
    canvas.put_text(row, r.column, std::string_view(text).substr(left, r.columns), field);
  }
  if (focused) cursor = CellRect{row, r.column + caret - left, 1, 1};
  return cursor;
}

void paint_list(Canvas& canvas, const Window& c, const CellRect& r, bool focused,
                HWND top_level, std::vector<HitRegion>& hits_r) {
  int count = static_cast<int>(c.lines.size());
  int first = std::clamp(c.top_line, 0, std::max(0, count - 1));
  bool scrolls = count > r.rows;
  int text_width = scrolls ? r.columns - 1 : r.columns;
  canvas.fill(r, ' ', normal);
  for (int i = 0; i < r.rows && first + i < count; ++i) {
    int line = first + i;
    bool selected = line == c.selection;
    CellAttribute a = selected ? (focused ? cell_attribute(7, 0, true, true) : reverse) : normal;
    CellRect row{r.row + i, r.column, 1, text_width};
    if (selected) canvas.fill(row, ' ', a);
    canvas.put_text(row.row, row.column, std::string_view(c.lines[line]).substr(0, std::max(0, text_width)), a);
    hits_r.push_back(HitRegion{row, HitKind::list_line, top_level, c.hwnd, line});
  }
  if (scrolls && r.columns > 0) {
    int column = r.right() - 1;
    if (first > 0) canvas.put_text(r.row, column, "^", normal);
    if (first + r.rows < count) canvas.put_text(r.bottom() - 1, column, "v", normal);
  }
}

void paint_group(Canvas& canvas, const Window& c, const CellRect& r) {
  canvas.box(r, normal);
  MnemonicLabel m = parse_mnemonic(c.caption);
  if (!m.text.empty() && r.columns > 6) {
    canvas.put_text(r.row, r.column + 2, " ", normal);
    int n = put_label(canvas, r.row, r.column + 3, r.columns - 6, c.caption, normal, c.enabled);
    canvas.put_text(r.row, r.column + 3 + n, " ", normal);
  }
}

void paint_icon(Canvas& canvas, const CellRect& r, const IconTemplate* icon, std::string_view name) {
  if (!icon) {
    put_label(canvas, r.row, r.column, r.columns, name, normal, false);
    return;
  }
  for (int i = 0; i < r.rows && i < static_cast<int>(icon->art.size()); ++i) {
    canvas.put_text(r.row + i, r.column, std::string_view(icon->art[i]).substr(0, r.columns), normal);
  }
}

}  // namespace

int edit_scroll(int caret, int width) {
  if (width <= 0) return 0;
  return std::max(0, caret - width + 1);
}

CellRect control_rect(const ControlPaint& paint) {
  const Window& c = *paint.control;
  return CellRect{paint.origin_row + c.y, paint.origin_column + c.x, std::max(1, c.height),
                  std::max(1, c.width)};
}

CellRect paint_control(Canvas& canvas, const ControlPaint& paint, std::vector<HitRegion>& hits_r) {
  const Window& c = *paint.control;
  CellRect r = control_rect(paint);
  CellRect cursor{-1, -1, 0, 0};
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
      hits_r.push_back(HitRegion{r, HitKind::control, paint.top_level, c.hwnd, -1});
      paint_list(canvas, c, r, focused, paint.top_level, hits_r);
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
  hits_r.push_back(HitRegion{r, HitKind::control, paint.top_level, c.hwnd, -1});
  return cursor;
}

}  // namespace platform::win::tty
