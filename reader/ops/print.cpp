/*
 * Writes the tagged messages, or the current one when none is tagged, to a temporary file and runs
 * the user's print command on it. print_messages needs the print option set, then has
 * write_print_file fill and close the file before the command starts, so that buffered text is
 * written out by then. A refusal or a reported failure at either stage gives 0.
 */
#include "reader/ops/print.h"

#include "platform/fs/dos_file.h"
#include "platform/fs/dos_fs.h"
#include "platform/fs/dos_path.h"
#include "reader/config/options.h"
#include "reader/core/folder_state.h"
#include "reader/core/paths.h"
#include "reader/core/reader_state.h"
#include "reader/ops/run_command.h"
#include "reader/ops/save.h"
#include "reader/screen/keys.h"
#include "reader/screen/messages.h"
#include "reader/screen/screen.h"
#include "reader/screen/terminal_print.h"

namespace orv {

namespace {

int tagged_count() {
  int n = 0;
  for (int i = 1; i <= folder_state.message_count; ++i)
    if (folder_state.message(i)->status & TAGGED) ++n;
  return n;
}

}  // namespace

// The name is joined straight on, so the expanded tmpdir has to end in its own separator.
std::string print_file_name() { return options.tmpdir.expanded + "orvprint.tmp"; }

std::string print_command_for(std::string_view print_option, std::string_view print_file) {
  std::string option(print_option);
  std::string file(print_file);
  // For a file "f", "lp %s -n2" becomes "lp f -n2" and plain "lp" becomes "lp f".
  size_t at = option.find("%s");
  if (at == std::string::npos) return option + " " + file;
  // Only the first "%s" takes the name; the option is the user's own text, not a format.
  return option.substr(0, at) + file + option.substr(at + 2);
}

bool write_print_file(const std::string& path) {
  FolderState& f = folder_state;
  MessageHeader* current = f.message(f.current);
  if (current == nullptr) return false;
  // Kept so that a declined overwrite or a failed open can take back the tag set below.
  uint16_t remembered = current->status;
  if (tagged_count() == 0) current->status |= TAGGED;

  if (platform::file_exists(path)) {
    terminal_printf("\nPrint file already exists. Overwrite? y/n (n):");
    int key;
    do {
      key = read_key();
    } while (key != 'y' && key != 'n' && key != '\n' && key != -1);
    // Only "y" overwrites; Enter and end of input decline like "n", and other keys keep the loop
    // waiting.
    if (key != 'y') {
      current->status = remembered;
      return false;
    }
    terminal_printf("\n");
  }
  auto out = platform::DosFile::open(path, "w");
  if (!out) {
    show_error("Couldn't write to print file %s!", platform::native_path(path).c_str());
    current->status = remembered;
    return false;
  }
  // Holds for the whole loop and is reset right after the close, before the result is tested, so
  // the failure return leaves it cleared too.
  save_target.plain_file = true;
  int position = 0;
  int keep_current = f.current;
  for (int i = 1; i <= f.message_count; ++i) {
    if (!(f.message(i)->status & TAGGED)) continue;
    save_one_message(i, *out, false, position > 0, path);
    ++position;
    if (options.printsep && !out->puts(*options.printsep)) break;
  }
  f.current = keep_current;
  bool written = out->close();
  save_target.plain_file = false;
  if (!written) {
    show_error("Couldn't write to print file %s!", platform::native_path(path).c_str());
    return false;
  }
  return true;
}

int16_t print_messages() {
  if (options.print.expanded.empty()) {
    set_error("Don't know how to print - option \"printmail\" undefined!");
    return 0;
  }
  // Counted before writing, as write_print_file may tag the current message; none tagged means one
  // message, hence the singular text.
  int count = tagged_count();
  if (count == 0) count = 1;
  std::string file = print_file_name();
  if (!write_print_file(file)) return 0;
  int16_t status =
      run_command(print_command_for(options.print.expanded, platform::native_path(file)));
  if (status != 0) {
    show_error("Printout failed with return code %d.", status);
    return 0;
  }
  put_centred(LINES, count == 1 ? "Message sent to print." : "Messages sent to print.");
  return 1;
}

}  // namespace orv
