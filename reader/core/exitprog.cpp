#include "reader/core/exitprog.h"

#include <cstdlib>
#include <set>

#include "platform/fs/dos_fs.h"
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

std::set<std::string>& temp_files_made() {
  static std::set<std::string> made;
  return made;
}

void remove_temp_files() {
  // The private copy is still open while its folder is.
  if (temp_files_made().contains(folder_state.temp_file_name)) folder_state.mail_file.reset();
  for (const std::string& name : temp_files_made()) platform::remove_file(name);
  temp_files_made().clear();
}

void last_line() {
  move_cursor(LINES, 0);
  new_line();
}

}  // namespace

[[noreturn]] void end_program(int code) {
  front_end().program_ending(code);
  flush_held_terminal_output();
  std::exit(code);
}

void note_temp_file_made(const std::string& name) { temp_files_made().insert(name); }

void forget_temp_file(const std::string& name) { temp_files_made().erase(name); }

void normal_exit() {
  leave_modes();
  remove_temp_files();
  last_line();
  end_program(0);
}

void quick_exit() {
  leave_modes();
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
