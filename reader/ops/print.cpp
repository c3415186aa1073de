/*
 * Prints messages by copying them into a temporary file and running the user's print command on it
 * through the shell. print_messages drives the sequence: it has write_print_file make the file,
 * builds and runs the command, removes the file and turns the outcome into a message. Tags select
 * what is printed, and save_one_message clears them as it copies, so they have to be counted
 * before the file is written.
 */
#include "reader/ops/print.h"

#include <string>
#include <vector>

#include "platform/fs/dos_file.h"
#include "platform/fs/dos_fs.h"
#include "platform/fs/dos_path.h"
#include "platform/process/program_search.h"
#include "platform/process/shell_command.h"
#include "platform/text/printf_string.h"
#include "reader/core/paths.h"
#include "reader/core/reader.h"
#include "reader/ops/run_command.h"
#include "reader/ops/save.h"
#include "reader/screen/terminal_print.h"
#include "reader/screen/text_screen.h"

namespace orv {

namespace {

using platform::text::printf_string;

// Messages are numbered from 1 up to and including message_count.
int tagged_count(const FolderState& folder) {
  int n = 0;
  for (int i = 1; i <= folder.message_count; ++i)
    if (folder.message(i)->status & TAGGED) ++n;
  return n;
}

}  // namespace

std::string print_file_name(const Options& o) { return o.tmpdir.expanded + "orvprint.tmp"; }

std::string print_command_for(std::string_view print_option, std::string_view print_file) {
  return platform::command_with_file(print_option, print_file);
}

bool write_print_file(Reader& reader, const std::string& path) {
  FolderState& f = reader.folder;
  MessageHeader* current = f.message(f.current);
  if (current == nullptr) return false;
  // With nothing tagged, the current message is tagged for this print only. The old status is kept
  // so that a refused overwrite or a failed open can take that tag back.
  uint16_t remembered = current->status;
  if (tagged_count(f) == 0) current->status |= TAGGED;

  if (platform::file_exists(path)) {
    terminal_printf("\nPrint file already exists. Overwrite? y/n (n):");
    int key;
    // Only 'y' overwrites. 'n', Enter and a -1 from read_key end the question as a no, while other
    // keys are ignored.
    do {
      key = reader.screen.read_key();
    } while (key != 'y' && key != 'n' && key != '\n' && key != -1);
    if (key != 'y') {
      current->status = remembered;
      return false;
    }
    terminal_printf("\n");
  }
  auto out = platform::DosFile::open(path, "w");
  if (!out) {
    reader.screen.show_error("Couldn't write to print file %s!",
                             platform::native_path(path).c_str());
    current->status = remembered;
    return false;
  }
  // The save target is state shared with the save code, so this is set just for the copying and
  // cleared before the result of close is looked at, on failure too.
  reader.save_target.plain_file = true;
  int position = 0;
  int keep_current = f.current;
  for (int i = 1; i <= f.message_count; ++i) {
    if (!(f.message(i)->status & TAGGED)) continue;
    // The first false makes this a copy, so the message is not marked deleted. With three messages
    // tagged, the first is reported as "copied" and the other two as "appended".
    save_one_message(reader, i, *out, false, position > 0, path);
    ++position;
    // A separator that cannot be written ends the copying, and the messages not reached keep their
    // tags.
    if (reader.options.printsep && !out->puts(*reader.options.printsep)) break;
  }
  f.current = keep_current;
  bool written = out->close();
  reader.save_target.plain_file = false;
  if (!written) {
    reader.screen.show_error("Couldn't write to print file %s!",
                             platform::native_path(path).c_str());
    return false;
  }
  return true;
}

// Only the exact text "print %s" is ever replaced; an option the user has changed in any way comes
// back as it is.
std::string print_command_option(std::string_view option) {
  // The original default names a program Debian does not have; CUPS's lpr does the job there.
  if (option != "print %s") return std::string(option);
  std::string found;
  const std::vector<std::string> directories = platform::program_search_directories();
  // lpr is chosen only when no "print" is found in the search directories, so a "print" program of
  // the user's own still runs.
  if (platform::find_program("print", directories, found) != 0 &&
      platform::find_program("lpr", directories, found) == 0)
    return "lpr %s";
  return std::string(option);
}

int16_t print_messages(Reader& reader) {
  if (reader.options.print.expanded.empty()) {
    reader.screen.set_error(
        "Don't know how to print - option \"printmail\" undefined! Set \"print = lpr %s\" "
        "in orv.rc, or P)rint in the o)ptions.");
    return 0;
  }
  // Taken before write_print_file clears the tags. Zero means that the current message will be
  // printed, so it counts as 1 when the closing message picks its singular or plural form.
  int count = tagged_count(reader.folder);
  if (count == 0) count = 1;
  std::string file = print_file_name(reader.options);
  if (!write_print_file(reader, file)) return 0;
  std::string errors = platform::native_path(reader.options.tmpdir.expanded + "orvprint.err");
  int exit_status = -1;
  int16_t status = run_shell_command(
      reader.screen,
      print_command_for(option_command_line(print_command_option(reader.options.print.expanded)),
                        platform::native_path(file)),
      exit_status, errors);
  // The print command has read the file (lpr spools a copy); a file left behind would only
  // raise the overwrite question at the next print.
  platform::remove_file(file);
  std::string error_line = last_error_line(errors);
  platform::remove_file(errors);
  // A nonzero `status` means that the command could not be started. Its own result is in
  // `exit_status`, where -1, not known, is also treated as a failure below.
  if (status != 0) {
    reader.screen.show_error("Printout failed with return code %d.", status);
    return 0;
  }
  if (exit_status != 0) {
    std::string text = printf_string("Printout failed with return code %d.", exit_status);
    if (!error_line.empty()) text += " " + error_line;
    // 127: the shell found no such program.
    if (exit_status == 127) text += " - set the print option: o, then P)rint (e.g. lpr %s)";
    reader.screen.set_error(text);
    return 0;
  }
  const char* done = count == 1 ? "Message sent to print." : "Messages sent to print.";
  reader.screen.put_centred(reader.screen.lines, done);
  // The report of the copy would name the print file, which is gone.
  reader.screen.set_error(done);
  return 1;
}

}  // namespace orv
