/*
 * Ends the program in one of several ways that share the same steps. The terminal modes are reset
 * first, then come any message and file removal, and end_program comes last because it does not
 * return.
 */
#include "reader/core/exitprog.h"

#include <cstdlib>

#include "platform/fs/dos_fs.h"
#include "reader/config/options.h"
#include "reader/core/env_path.h"
#include "reader/core/folder_state.h"
#include "reader/core/front_end.h"
#include "reader/core/reader_state.h"
#include "reader/screen/screen.h"
#include "reader/screen/terminal_print.h"

namespace orv {

namespace {

void leave_modes() {
  set_raw(false);
  screen_state.cursor_keys_active = 0;
  screen_state.keypad_transmit = 0;
}

void remove_temp_files() {
  platform::remove_file(send_temp_file_name());
  if (folder_state.folder_type == INCOMING_MAILBOX && !folder_state.temp_file_name.empty()) {
    // The folder's file object is released first, because DOS and Windows can refuse to delete a
    // file that is still open.
    folder_state.mail_file.reset();
    platform::remove_file(folder_state.temp_file_name);
  }
  std::string home, failed_word;
  // If the home directory cannot be expanded, "readmsg" is just left behind and the exit goes on.
  if (expand_env_words(home, reader_paths.home_dir, failed_word))
    platform::remove_file(home + "/readmsg");
}

void last_line() {
  move_cursor(LINES, 0);
  new_line();
}

}  // namespace

[[noreturn]] void end_program(int code) {
  front_end().program_ending(code);
  flush_held_terminal_output();
  // std::exit does not unwind the stack, so destructors of the callers' local objects do not run.
  std::exit(code);
}

std::string send_temp_file_name() {
  // No separator is added, so the expanded directory must already end in one.
  return options.tmpdir.expanded + "snd" + std::to_string(task_number);
}

void normal_exit() {
  leave_modes();
  remove_temp_files();
  last_line();
  end_program(0);
}

void quick_exit() {
  leave_modes();
  platform::remove_file(send_temp_file_name());
  last_line();
  end_program(0);
}

void write_failure_exit() {
  leave_modes();
  put_line(LINES, 0, "");
  terminal_printf("\nWrite to temp file failed, exiting leaving mailbox intact!\n\n");
  remove_temp_files();
  last_line();
  end_program(1);
}

void emergency_exit() {
  leave_modes();
  put_line(LINES, 0, "");
  terminal_printf("\nEmergency exit taken! All temp files intact!\n\n");
  end_program(1);
}

}  // namespace orv
