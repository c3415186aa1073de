#include "platform/win/snapshot.h"

#include <cstdio>
#include <fstream>

#include "platform/text/utf8.h"
#include "platform/win/detail/cell_text.h"
#include "platform/win/detail/model.h"
#include "platform/win/window.h"

namespace platform::win {

namespace {

// Keeps a text on one output line by escaping quotes, backslashes and control characters: a line
// feed prints as \n and byte 27 as \x1b. Bytes from 128 up pass unchanged, which leaves UTF-8
// readable.
std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (char ch : text) {
    // Where char is signed, a byte of a UTF-8 sequence is negative and would pass the test for
    // values below 32; the unsigned copy prevents that.
    unsigned char c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 32 || c == 127) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\x%02x", c);
          out += buf;
        } else {
          out += ch;
        }
    }
  }
  return out + "\"";
}

const char* kind_name(WindowKind kind) {
  switch (kind) {
    case WindowKind::frame:
      return "frame";
    case WindowKind::dialog:
      return "dialog";
    case WindowKind::control:
      return "control";
  }
  return "?";
}

}  // namespace

// These words are also the keys of control_kinds() in template_parser.cpp, so a new kind needs the
// same word in both places.
const char* control_kind_name(ControlKind kind) {
  switch (kind) {
    case ControlKind::push_button:
      return "button";
    case ControlKind::check_box:
      return "check";
    case ControlKind::radio_button:
      return "radio";
    case ControlKind::static_text:
      return "static";
    case ControlKind::edit:
      return "edit";
    case ControlKind::list_box:
      return "list";
    case ControlKind::group_box:
      return "group";
    case ControlKind::frame:
      return "frame";
    case ControlKind::icon:
      return "icon";
  }
  return "?";
}

namespace {

// Calls itself for the items of a popup with two more blanks of indent. The word is repeated on
// nested lines, so each line tells by itself whether it belongs to the menu or the system menu.
void menu_lines(std::string& out, const char* word, const std::vector<MenuItem>& items,
                const std::string& indent) {
  for (const auto& item : items) {
    if (item.separator) {
      out += indent + word + " -\n";
      continue;
    }
    out += indent + word + " " + std::to_string(item.id) + " " + quoted(item.text);
    if (item.grayed) out += " grayed";
    if (item.checked) out += " checked";
    out += "\n";
    if (!item.items.empty()) menu_lines(out, word, item.items, indent + "  ");
  }
}

void control_lines(std::string& out, const Window& c, HWND focus) {
  out += "  control " + std::to_string(c.id) + " " + control_kind_name(c.control) + " ";
  std::string text = c.caption;
  if (c.control == ControlKind::edit && (c.control_style & style::password)) {
    text.assign(text::count_characters(text), '*');
  }
  out += quoted(text);
  if (!c.visible) out += " hidden";
  if (!c.enabled) out += " disabled";
  if (c.hwnd == focus) out += " focus";
  if (c.control_style & style::default_button) out += " default";
  switch (c.control) {
    case ControlKind::check_box:
    case ControlKind::radio_button:
      out += " checked " + std::to_string(c.check);
      break;
    case ControlKind::edit:
      if (c.limit > 0) out += " limit " + std::to_string(c.limit);
      if (c.control_style & style::password) out += " password";
      if (c.control_style & style::read_only) out += " readonly";
      break;
    case ControlKind::list_box:
      out +=
          " lines " + std::to_string(c.lines.size()) + " selection " + std::to_string(c.selection);
      if (c.horizontal_extent > 0) out += " extent " + std::to_string(c.horizontal_extent);
      break;
    default:
      break;
  }
  out += "\n";
  if (c.control == ControlKind::list_box) {
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      out += "    line " + std::to_string(i) + " " + quoted(c.lines.at(i));
      if (static_cast<int>(i) == c.selection) out += " selected";
      out += "\n";
    }
  }
}

// One painted cell is enough to show the whole grid. A grid without cells gives false, so
// snapshot_window() prints no grid lines for it.
bool grid_painted(const CellGrid& grid) {
  for (const Cell& cell : grid.cells) {
    if (cell.painted()) return true;
  }
  return false;
}

}  // namespace

std::string snapshot_window(HWND hwnd) {
  const Window* w = find_window(hwnd);
  // A control has no snapshot of its own; it appears as a line under the window that lists it as a
  // child. An unknown handle gives the empty string too.
  if (!w || w->kind == WindowKind::control) return std::string();
  std::string out = "window " + std::to_string(w->hwnd) + " " + kind_name(w->kind) + " " +
                    quoted(w->caption) + "\n";
  if (!w->template_name.empty()) out += "  template " + w->template_name + "\n";
  if (!w->class_name.empty()) out += "  class " + w->class_name + "\n";
  out += "  state ";
  out += w->visible ? "visible" : "hidden";
  out += w->enabled ? " enabled" : " disabled";
  if (w->minimized) out += " minimized";
  if (GetActiveWindow() == hwnd) out += " active";
  if (w->modal) out += " modal";
  out += "\n";
  out += "  size " + std::to_string(w->width) + "x" + std::to_string(w->height) + " at " +
         std::to_string(w->x) + "," + std::to_string(w->y) + "\n";
  if (w->owner) out += "  owner " + std::to_string(w->owner) + "\n";
  if (!w->icon.empty()) out += "  icon " + w->icon + "\n";
  if (w->minimized && !w->drawn_icon.empty()) out += "  drawn-icon " + w->drawn_icon + "\n";
  menu_lines(out, "menu", w->menu.items, "  ");
  menu_lines(out, "sysmenu", w->system_menu.items, "  ");
  for (HWND h : w->children) {
    if (const Window* c = find_window(h)) control_lines(out, *c, w->focus);
  }
  if (grid_painted(w->grid)) {
    out += "  grid " + std::to_string(w->grid.rows) + "x" + std::to_string(w->grid.columns) +
           " cursor " + std::to_string(w->grid.cursor_row) + "," +
           std::to_string(w->grid.cursor_column) + "\n";
    for (int r = 0; r < w->grid.rows; ++r) {
      // Blanks at the end of the row are cut below, while the bar in front keeps the leading ones
      // countable.
      std::string row = detail::row_utf8(&w->grid.at(r, 0), w->grid.columns);
      while (!row.empty() && row.back() == ' ') row.pop_back();
      out += "    |" + row + "\n";
    }
  }
  return out;
}

std::string snapshot_text() {
  std::string out;
  for (HWND h : top_level_windows()) {
    out += snapshot_window(h);
    out += "\n";
  }
  return out;
}

bool write_snapshot(const std::string& path) {
  // Binary mode keeps each line feed a single byte on Windows too, so the file matches the string
  // exactly.
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return false;
  file << snapshot_text();
  // Output is buffered, so a failed write may show only at the flush; the stream state after it is
  // the result.
  return static_cast<bool>(file.flush());
}

}  // namespace platform::win
