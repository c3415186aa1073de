#pragma once
// List box controls of a dialog, by the dialog and the control id. Functions return false, -1 or
// "" when there is no such list box.

#include <string>
#include <string_view>

#include "platform/win/list_lines.h"
#include "platform/win/win_types.h"

namespace platform::win {

// List boxes. Indexes are 0-based; -1 means none. A sorted list keeps its lines in ascending
// order, letters without regard to case (inserting where the line belongs); a no_select list
// keeps no selection.
int list_add(HWND dialog, int id, std::string_view line);                // returns the line's index
int list_insert(HWND dialog, int id, int index, std::string_view line);  // -1 appends
bool list_delete(HWND dialog, int id, int index);
bool list_reset(HWND dialog, int id);
int list_count(HWND dialog, int id);
std::string list_text(HWND dialog, int id, int index);
bool list_replace(HWND dialog, int id, int index, std::string_view line);
int list_selection(HWND dialog, int id);
// Selects a line (-1 clears) and scrolls it into view; sends no notification.
bool list_select(HWND dialog, int id, int index);
// Index of the first line equal to text, -1 when none.
int list_find_exact(HWND dialog, int id, std::string_view text);
bool list_set_horizontal_extent(HWND dialog, int id, int pixels);

// Gives an unsorted list its lines from the program (see ListLines): `count` lines, line i made
// by line_of(i) whenever it is shown or read, none wider than `widest` columns. list_add and
// list_insert make it a list of kept lines again; list_delete and list_replace refuse it.
bool list_provide(HWND dialog, int id, int count, int widest, ListLines::Provider line_of);
// Tells the list that what its provided lines show has changed: it is painted again.
bool list_lines_changed(HWND dialog, int id);

}  // namespace platform::win
