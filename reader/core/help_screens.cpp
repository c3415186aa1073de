/*
 * Shows a text file on the terminal one screenful at a time; a help file takes the same path once
 * its number has become a file name. Rows are counted as lines are written, and the display waits
 * for a key before a line that would come too close to the prompt.
 */
#include "reader/core/help_screens.h"

#include <memory>

#include "platform/fs/dos_file.h"
#include "platform/fs/dos_path.h"
#include "reader/core/paths.h"
#include "reader/core/reader.h"
#include "reader/core/reader_state.h"
#include "reader/screen/text_screen.h"

namespace orv {

namespace {

constexpr size_t help_line_limit = 255;

}  // namespace

bool show_help_file(Reader& reader, int number) {
  return show_text_file(reader.screen,
                        expand_env_path(reader, "$E/orv-help." + std::to_string(number)));
}

bool show_text_file(TextScreen& screen, const std::string& path) {
  auto in = platform::DosFile::open(path, "r");
  if (!in) {
    screen.show_error("Couldn't open file %s.", platform::native_path(path).c_str());
    return false;
  }
  screen.clear_screen();
  int rows_filled = 0;
  int columns = screen.columns > 0 ? screen.columns : 80;
  std::string line;
  bool stopped = false;
  while (line.clear(), in->gets(line, help_line_limit)) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    // On a screen of 25 lines the prompt comes once 23 rows are filled. The line already read is
    // kept and opens the next page.
    if (rows_filled > screen.lines - 3) {
      screen.put_line(screen.lines - 1, 0, "Press <space> to continue, 'q' to return.");
      int key = screen.read_key();
      if (key == 'q' || key == -1) {
        stopped = true;
        break;
      }
      screen.clear_screen();
      rows_filled = 0;
    }
    screen.write_at_cursor("%s\r\n", line.c_str());
    // Long lines wrap: 100 bytes on 80 columns count as 100 / 80 + 1 = 2 rows, and an empty line
    // as 1.
    rows_filled += int(line.size()) / columns + 1;
  }
  if (!stopped) {
    screen.put_line(screen.lines - 1, 0, "Press any key to return.");
    screen.read_key();
  }
  return true;
}

}  // namespace orv
