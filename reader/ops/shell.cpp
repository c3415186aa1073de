#include "reader/ops/shell.h"

#include <string>

#include "reader/config/options.h"
#include "reader/core/reader_state.h"
#include "reader/ops/run_command.h"
#include "reader/screen/keys.h"
#include "reader/screen/line_input.h"
#include "reader/screen/messages.h"
#include "reader/screen/screen.h"
#include "reader/screen/terminal_print.h"

namespace orv {

int16_t shell_escape() {
  if (options.userlevel == 0)
    put_line(LINES - 3, COLUMNS - 40, "(Use the shell name for a shell.)");
  put_line(LINES - 2, 0, "Shell command: ");
  clear_to_eol();
  for (int row = LINES - 1; row <= LINES; ++row) {
    move_cursor(row, 0);
    clear_to_eol();
  }
  std::string command;
  if (line_input(command, LINES - 2, 15, false, false) != 0) command.clear();
  if (command.empty()) {
    if (options.userlevel == 0) {
      move_cursor(LINES - 3, COLUMNS - 40);
    } else {
      move_cursor(LINES - 2, 0);
    }
    clear_to_eol();
    return 0;
  }
  move_cursor(LINES, 0);
  clear_to_eol();
  bool was_raw = screen_state.raw != 0;
  set_raw(false);
  // Through the shell, as a Linux program runs it: pipes, redirections and quotes work.
  const char* prompt = "\n\nPress any key to return to ORV: ";
  int exit_status = -1;
  int16_t status = 0;
  bool key_read = run_shell_command_then_key(command, prompt, status, exit_status);
  if (status == 0 && exit_status > 0) status = int16_t(exit_status);
  if (!key_read) {
    move_cursor(LINES, 0);
    terminal_printf("%s", prompt);
    set_raw(true);
    read_key();
  }
  set_raw(was_raw);
  if (status != 0) show_error("Return code was %d.", status);
  return 1;
}

int16_t pipe_messages() {
  set_error("do_pipe: Not available in MSDOS");
  return -1;
}

}  // namespace orv
