/*
 * Ends the program in one of four ways, which share the same small steps. Terminal modes are reset
 * first, then messages are printed and files removed as the kind of exit asks, and end_program
 * comes last. The set temp_files_made in the reader decides what is removed.
 */
#include "reader/core/exitprog.h"

#include <cstdlib>

#include "platform/fs/dos_fs.h"
#include "reader/core/reader.h"
#include "reader/screen/terminal_print.h"

namespace orv {

namespace {

void leave_modes(TextScreen& screen) {
  screen.set_raw(false);
  screen.state.cursor_keys_active = 0;
  screen.state.keypad_transmit = 0;
}

void remove_temp_files(Reader& reader) {
  // The private copy is still open while its folder is.
  if (reader.temp_files_made.contains(reader.folder.temp_file_name))
    reader.folder.mail_file.reset();
  for (const std::string& name : reader.temp_files_made) platform::remove_file(name);
  reader.temp_files_made.clear();
}

void last_line(TextScreen& screen) {
  screen.move_cursor(screen.lines, 0);
  screen.new_line();
}

}  // namespace

[[noreturn]] void end_program(Reader& reader, int code) {
  reader.front_end().program_ending(code);
  // Held output has to go out before std::exit, which does not return or destroy the callers'
  // local objects.
  flush_held_terminal_output();
  std::exit(code);
}

void note_temp_file_made(Reader& reader, const std::string& name) {
  reader.temp_files_made.insert(name);
}

void forget_temp_file(Reader& reader, const std::string& name) {
  // From here on the exits leave this file in place.
  reader.temp_files_made.erase(name);
}

void normal_exit(Reader& reader) {
  leave_modes(reader.screen);
  remove_temp_files(reader);
  last_line(reader.screen);
  end_program(reader, 0);
}

void quick_exit(Reader& reader) {
  leave_modes(reader.screen);
  last_line(reader.screen);
  end_program(reader, 0);
}

void write_failure_exit(Reader& reader) {
  leave_modes(reader.screen);
  reader.screen.put_line(reader.screen.lines, 0, "");
  terminal_printf("\nWrite to temp file failed, exiting leaving mailbox intact!\n\n");
  remove_temp_files(reader);
  last_line(reader.screen);
  end_program(reader, 1);
}

void emergency_exit(Reader& reader) {
  leave_modes(reader.screen);
  reader.screen.put_line(reader.screen.lines, 0, "");
  terminal_printf("\nEmergency exit taken! All temp files intact!\n\n");
  // temp_files_made is not touched on this path, so the files stay on disk for recovery.
  end_program(reader, 1);
}

}  // namespace orv
