/*
 * Prompts for a command line near the bottom of the screen, runs it with the terminal out of raw
 * mode, and waits for a key before returning. The raw setting is put back as it was found, and a
 * nonzero result is reported. The pipe command only sets an error.
 */
#include "reader/ops/shell.h"

#include <string>

#include "reader/core/reader.h"
#include "reader/ops/run_command.h"
#include "reader/screen/terminal_print.h"
#include "reader/screen/text_screen.h"

namespace orv {

int16_t shell_escape(Reader& reader) {
  if (reader.options.userlevel == 0)
    reader.screen.put_line(reader.screen.lines - 3, reader.screen.columns - 40,
                           "(Use the shell name for a shell.)");
  reader.screen.put_line(reader.screen.lines - 2, 0, "Shell command: ");
  reader.screen.clear_to_eol();
  for (int row = reader.screen.lines - 1; row <= reader.screen.lines; ++row) {
    reader.screen.move_cursor(row, 0);
    reader.screen.clear_to_eol();
  }
  std::string command;
  // A nonzero result from the input is treated like an empty line, so a partly typed command is
  // not run.
  if (reader.screen.line_input(command, reader.screen.lines - 2, 15, false, false) != 0)
    command.clear();
  if (command.empty()) {
    if (reader.options.userlevel == 0) {
      reader.screen.move_cursor(reader.screen.lines - 3, reader.screen.columns - 40);
    } else {
      reader.screen.move_cursor(reader.screen.lines - 2, 0);
    }
    reader.screen.clear_to_eol();
    return 0;
  }
  reader.screen.move_cursor(reader.screen.lines, 0);
  reader.screen.clear_to_eol();
  bool was_raw = reader.screen.state.raw != 0;
  reader.screen.set_raw(false);
  // Through the shell, as a Linux program runs it: pipes, redirections and quotes work.
  const char* prompt = "\n\nPress any key to return to ORV: ";
  int exit_status = -1;
  int16_t status = 0;
  bool key_read = run_shell_command_then_key(reader.screen, command, prompt, status, exit_status);
  // A nonzero status takes precedence; otherwise a command that exits with 3 gives "Return code
  // was 3."
  if (status == 0 && exit_status > 0) status = int16_t(exit_status);
  // No key was read by the runner, so the prompt is printed here; raw mode lets one key press
  // suffice without Enter.
  if (!key_read) {
    reader.screen.move_cursor(reader.screen.lines, 0);
    terminal_printf("%s", prompt);
    reader.screen.set_raw(true);
    reader.screen.read_key();
  }
  reader.screen.set_raw(was_raw);
  if (status != 0) reader.screen.show_error("Return code was %d.", status);
  return 1;
}

int16_t pipe_messages(TextScreen& screen) {
  screen.set_error("do_pipe: Not available in MSDOS");
  return -1;
}

}  // namespace orv
