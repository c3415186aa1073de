/*
 * Shows the folder directory listing under a title and leaves the terminal ready for a prompt at
 * the bottom. Raw mode is off while the text is written and on again at the end.
 */
#include "reader/ops/folder_directory_screen.h"

#include <algorithm>
#include <string>

#include "common/dir_listing.h"
#include "reader/core/reader.h"
#include "reader/screen/colours.h"
#include "reader/screen/terminal_print.h"

namespace orv {

void show_folder_directory(Reader& reader, int reserved_rows, std::string_view help_text,
                           bool only_folders) {
  reader.screen.set_raw(false);
  reader.screen.clear_screen();
  reader.screen.write_colour(ColourRole::title);
  reader.screen.move_cursor(1, 0);
  reader.screen.clear_to_eol();
  // The screen takes a line feed as a move down only: every line starts again at column 0.
  terminal_printf("                    Contents of your folder directory\n\r\n\r\n\r");
  reader.screen.write_colour(ColourRole::normal);
  std::string listing =
      folder_directory_text(list_folder_directory(reader.options.maildir.expanded, only_folders));
  // Stepping by 2 passes the line feed and the inserted return: "a\nb" becomes "a\n\rb" and the
  // search goes on at 'b'.
  for (size_t at = 0; (at = listing.find('\n', at)) != std::string::npos; at += 2)
    listing.insert(at + 1, "\r");
  terminal_printf("%s", listing.c_str());
  if (!help_text.empty()) {
    int k = int(std::count(help_text.begin(), help_text.end(), '\n'));
    for (int i = 0; i < reserved_rows + k; ++i) terminal_printf("\r\n");
    // The line feeds above scrolled the listing clear of these rows: with 24 lines, 4 reserved and
    // 6 line feeds in the help, it starts at row 14.
    reader.screen.move_cursor(reader.screen.lines - k - reserved_rows, 0);
    reader.screen.write_colour(ColourRole::menu);
    terminal_printf("%s", std::string(help_text).c_str());
    reader.screen.write_colour(ColourRole::normal);
  } else {
    for (int i = 0; i < reserved_rows; ++i) terminal_printf("\n\r");
  }
  reader.screen.set_raw(true);
}

}  // namespace orv
