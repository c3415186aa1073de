/*
 * Paints a whole screen: title, folder listing, then either help text above the reserved rows or
 * just blank rows. Raw mode is off while it prints and is on when it returns, whatever it was
 * before.
 */
#include "reader/ops/folder_directory_screen.h"

#include <algorithm>
#include <string>

#include "common/dir_listing.h"
#include "reader/config/options.h"
#include "reader/core/reader_state.h"
#include "reader/screen/colours.h"
#include "reader/screen/screen.h"
#include "reader/screen/terminal_print.h"

namespace orv {

void show_folder_directory(int reserved_rows, std::string_view help_text, bool only_folders) {
  set_raw(false);
  clear_screen();
  write_colour(ColourRole::title);
  move_cursor(1, 0);
  clear_to_eol();
  // The screen takes a line feed as a move down only: every line starts again at column 0.
  terminal_printf("                    Contents of your folder directory\n\r\n\r\n\r");
  write_colour(ColourRole::normal);
  std::string listing =
      folder_directory_text(list_folder_directory(options.maildir.expanded, only_folders));
  // Stepping by 2 passes the line feed and the return just inserted.
  for (size_t at = 0; (at = listing.find('\n', at)) != std::string::npos; at += 2)
    listing.insert(at + 1, "\r");
  terminal_printf("%s", listing.c_str());
  if (!help_text.empty()) {
    int k = int(std::count(help_text.begin(), help_text.end(), '\n'));
    for (int i = 0; i < reserved_rows + k; ++i) terminal_printf("\r\n");
    // The help starts one row higher for each of its line feeds: with 25 rows, 7 line feeds and 4
    // reserved rows it starts at row 14.
    move_cursor(LINES - k - reserved_rows, 0);
    write_colour(ColourRole::menu);
    terminal_printf("%s", std::string(help_text).c_str());
    write_colour(ColourRole::normal);
  } else {
    for (int i = 0; i < reserved_rows; ++i) terminal_printf("\n\r");
  }
  set_raw(true);
}

}  // namespace orv
