/*
 * Changes and reads the lines, selection and scroll position of a list box, found anew on each
 * call by dialog and control id. The functions that change a list from outside share one pattern:
 * look the control up, refuse bad input before touching anything, change the lines, move the
 * selection along with the line it was on, then call notify_control. The sorted insertion and the
 * scrolling helper do not notify; their callers here do so once everything agrees. A list holds
 * either kept lines or lines made by the program, and adding or inserting a line switches it back
 * to kept ones.
 */
#include "platform/win/list_box.h"

#include <algorithm>
#include <cctype>

#include "platform/text/utf8.h"
#include "platform/win/detail/model.h"

namespace platform::win {

using detail::live;

namespace {

// Null also when the id belongs to a control of another kind, so callers need only the one check.
Window* list_of(HWND dialog, int id) {
  Window* c = detail::dialog_control(dialog, id);
  return c && c->control == ControlKind::list_box ? c : nullptr;
}

// The order of a sorted list: letters without regard to case, as users read a list; lines that
// differ only in case keep byte order.
bool sorts_before(std::string_view a, const std::string& b) {
  // The argument order is the one std::upper_bound calls with: the new line first, then a line
  // already in the list.
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    int x = std::tolower(static_cast<unsigned char>(a[i]));
    int y = std::tolower(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y;
  }
  // A line that is a prefix of the other comes first: "ab" stands before "Abc". With equal lengths
  // bytes decide, so "B" comes before "b".
  if (a.size() != b.size()) return a.size() < b.size();
  return a < std::string_view(b);
}

// A list given its lines by the program becomes an empty list of kept lines.
void keep_lines_from_now(Window& list) {
  // A list that already keeps its lines must pass untouched, since this runs before every
  // insertion. For a provided list the selection and top line refer to lines that are going away,
  // so they are reset too.
  if (!list.lines.provided()) return;
  list.lines.clear();
  list.selection = -1;
  list.top_line = 0;
}

}  // namespace

// Leaves the selection alone and sends no notification; list_add and list_replace each adjust the
// selection in their own way from index_r.
void detail::insert_sorted_or_append(Window& list, std::string_view line, int& index_r) {
  keep_lines_from_now(list);
  auto& lines = list.lines;
  if (list.control_style & style::sorted) {
    // upper_bound places a line after those equal to it, so equal lines stay in the order they
    // were added.
    auto it = std::upper_bound(lines.begin(), lines.end(), line, sorts_before);
    index_r = static_cast<int>(it - lines.begin());
    lines.insert(static_cast<std::size_t>(index_r), line);
  } else {
    index_r = static_cast<int>(lines.size());
    lines.push_back(line);
  }
}

int list_add(HWND dialog, int id, std::string_view line) {
  Window* c = list_of(dialog, id);
  if (!c) return -1;
  int index = -1;
  detail::insert_sorted_or_append(*c, line, index);
  if (c->selection >= 0 && c->selection >= index) ++c->selection;
  detail::notify_control(*c);
  return index;
}

int list_insert(HWND dialog, int id, int index, std::string_view line) {
  Window* c = list_of(dialog, id);
  if (!c) return -1;
  keep_lines_from_now(*c);
  int size = static_cast<int>(c->lines.size());
  if (index < 0 || index > size) index = size;
  c->lines.insert(static_cast<std::size_t>(index), line);
  // No test for "none" is needed: index is at least 0 here, so a selection of -1 never passes.
  if (c->selection >= index) ++c->selection;
  detail::notify_control(*c);
  return index;
}

bool list_delete(HWND dialog, int id, int index) {
  Window* c = list_of(dialog, id);
  if (!c || c->lines.provided() || index < 0 || index >= static_cast<int>(c->lines.size()))
    return false;
  // The index was checked against the old size, so the selection is corrected by comparing with
  // that same index: the deleted line loses it, and a later one moves up by one.
  c->lines.erase(static_cast<std::size_t>(index));
  if (c->selection == index) {
    c->selection = -1;
  } else if (c->selection > index) {
    --c->selection;
  }
  c->top_line = std::min(c->top_line, std::max(0, static_cast<int>(c->lines.size()) - 1));
  detail::notify_control(*c);
  return true;
}

bool list_reset(HWND dialog, int id) {
  Window* c = list_of(dialog, id);
  if (!c) return false;
  c->lines.clear();
  c->selection = -1;
  c->top_line = 0;
  detail::notify_control(*c);
  return true;
}

int list_count(HWND dialog, int id) {
  Window* c = list_of(dialog, id);
  return c ? static_cast<int>(c->lines.size()) : -1;
}

std::string list_text(HWND dialog, int id, int index) {
  Window* c = list_of(dialog, id);
  if (!c || index < 0 || index >= static_cast<int>(c->lines.size())) return std::string();
  return c->lines.at(static_cast<std::size_t>(index));
}

bool list_replace(HWND dialog, int id, int index, std::string_view line) {
  Window* c = list_of(dialog, id);
  if (!c || c->lines.provided() || index < 0 || index >= static_cast<int>(c->lines.size()))
    return false;
  bool was_selected = c->selection == index;
  // In a sorted list the new text may belong elsewhere, so the line is taken out and inserted
  // again. With a, c, e and e selected, replacing a by d first moves the selection from 2 to 1,
  // then the insertion at 1 moves it back to 2, still on e.
  if (c->control_style & style::sorted) {
    c->lines.erase(static_cast<std::size_t>(index));
    if (c->selection > index) --c->selection;
    int at = -1;
    detail::insert_sorted_or_append(*c, line, at);
    if (c->selection >= at && !was_selected) ++c->selection;
    if (was_selected) c->selection = at;
  } else {
    c->lines.replace(static_cast<std::size_t>(index), line);
  }
  detail::notify_control(*c);
  return true;
}

int list_selection(HWND dialog, int id) {
  Window* c = list_of(dialog, id);
  return c ? c->selection : -1;
}

ListColumns list_columns(const Window& list) {
  ListColumns layout;
  layout.rows = std::max(1, list.height);
  layout.column_width = std::max(1, list.width);
  if (list.control_style & style::multi_column) {
    int longest = std::max(1, list.lines.widest());
    // Two cells are added to the widest line, but a column never exceeds the list. A list 40 wide
    // whose longest line is 10 gets columns of 12, of which 3 fit whole.
    layout.column_width = std::max(1, std::min(list.width, longest + 2));
    layout.whole_columns = std::max(1, list.width / layout.column_width);
  }
  return layout;
}

// A multi-column list scrolls a whole column at a time, so that a name stays in its column.
void detail::scroll_into_view(Window& c) {
  if (c.selection < 0) return;
  ListColumns layout = list_columns(c);
  if (c.control_style & style::multi_column) {
    int selected_column = c.selection / layout.rows;
    int top_column = c.top_line / layout.rows;
    if (selected_column < top_column) top_column = selected_column;
    if (selected_column >= top_column + layout.whole_columns)
      top_column = selected_column - layout.whole_columns + 1;
    c.top_line = top_column * layout.rows;
    return;
  }
  if (c.selection < c.top_line) c.top_line = c.selection;
  if (c.selection >= c.top_line + layout.rows) c.top_line = c.selection - layout.rows + 1;
}

bool list_select(HWND dialog, int id, int index) {
  Window* c = list_of(dialog, id);
  if (!c || index < -1 || index >= static_cast<int>(c->lines.size())) return false;
  // A no_select list accepts a valid index and returns true, but the selection stays cleared and
  // the list does not scroll.
  if (c->control_style & style::no_select) index = -1;
  c->selection = index;
  detail::scroll_into_view(*c);
  detail::notify_control(*c);
  return true;
}

int list_find_exact(HWND dialog, int id, std::string_view text) {
  Window* c = list_of(dialog, id);
  if (!c) return -1;
  for (std::size_t i = 0; i < c->lines.size(); ++i) {
    // Compares bytes, case included, unlike the sort order. In a provided list each line is made
    // by the program until one matches.
    if (c->lines.at(i) == text) return static_cast<int>(i);
  }
  return -1;
}

bool list_provide(HWND dialog, int id, int count, int widest, ListLines::Provider line_of) {
  Window* c = list_of(dialog, id);
  if (!c || (c->control_style & style::sorted) || count < 0) return false;
  c->lines.provide(static_cast<std::size_t>(count), widest, std::move(line_of));
  // Taken from the list rather than from count, because an empty line_of leaves no lines; last is
  // then -1, which clears the selection.
  int last = static_cast<int>(c->lines.size()) - 1;
  c->selection = std::min(c->selection, last);
  c->top_line = std::clamp(c->top_line, 0, std::max(0, last));
  detail::notify_control(*c);
  return true;
}

bool list_lines_changed(HWND dialog, int id) {
  Window* c = list_of(dialog, id);
  if (!c) return false;
  // Only asks for the notification: the count, widest width and selection set earlier stay as they
  // are.
  detail::notify_control(*c);
  return true;
}

bool list_set_horizontal_extent(HWND dialog, int id, int pixels) {
  Window* c = list_of(dialog, id);
  if (!c) return false;
  c->horizontal_extent = std::max(0, pixels);
  detail::notify_control(*c);
  return true;
}

}  // namespace platform::win
