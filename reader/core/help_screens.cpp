#include "reader/core/help_screens.h"

#include <memory>

#include "platform/fs/dos_file.h"
#include "platform/fs/dos_path.h"
#include "reader/core/paths.h"
#include "reader/core/reader_state.h"
#include "reader/screen/messages.h"
#include "reader/screen/screen.h"

namespace orv {

namespace {

constexpr size_t help_line_limit = 255;

}  // namespace

bool show_help_file(int number) {
  return show_text_file(expand_env_path("$E/orv-help." + std::to_string(number)));
}

bool show_text_file(const std::string& path) {
  auto in = platform::DosFile::open(path, "r");
  if (!in) {
    show_error("Couldn't open file %s.", platform::native_path(path).c_str());
    return false;
  }
  clear_screen();
  int rows_filled = 0;
  int columns = COLUMNS > 0 ? COLUMNS : 80;
  std::string line;
  bool stopped = false;
  while (line.clear(), in->gets(line, help_line_limit)) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (rows_filled > LINES - 3) {
      put_line(LINES - 1, 0, "Press <space> to continue, 'q' to return.");
      int key = read_key();
      if (key == 'q' || key == -1) {
        stopped = true;
        break;
      }
      clear_screen();
      rows_filled = 0;
    }
    write_at_cursor("%s\r\n", line.c_str());
    rows_filled += int(line.size()) / columns + 1;
  }
  if (!stopped) {
    put_line(LINES - 1, 0, "Press any key to return.");
    read_key();
  }
  return true;
}

}  // namespace orv
