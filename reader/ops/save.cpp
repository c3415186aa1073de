/*
 * Appends the tagged messages, or the current one, to a folder or plain file that the user names.
 * save_messages drives it: it turns the choice into tags, asks for a name until a target can be
 * opened for appending, finds the target's form, takes the lock and then writes message by message
 * through save_one_message. The work list is the TAGGED bit in the folder's message status, and
 * save_target tells whether separators belong to a folder or a plain file. The form has to be
 * known before the first byte goes out, because it decides both the separators and the quoting of
 * body lines.
 */
#include "reader/ops/save.h"

#include <cstring>

#include "platform/fs/dos_fs.h"
#include "platform/fs/dos_path.h"
#include "platform/fs/mailbox_lock.h"
#include "reader/config/options.h"
#include "reader/core/folder_state.h"
#include "reader/core/front_end.h"
#include "reader/core/index_screen.h"
#include "reader/core/paths.h"
#include "reader/core/reader_state.h"
#include "reader/ops/copy_message.h"
#include "reader/ops/folder_directory_screen.h"
#include "reader/ops/folder_name_from_address.h"
#include "reader/ops/out_utils.h"
#include "reader/screen/line_input.h"
#include "reader/screen/messages.h"
#include "reader/screen/screen.h"

namespace orv {

namespace {

constexpr std::string_view two_control_a_line = "\x01\x01\n";

struct Selection {
  int count = 0;
  int first = 0;  // 1-based
};

// With no tags set, the current message gets one, so the write loop in save_messages has a single
// case to handle. Tags on messages 3 and 5 give count 2 and first 3.
Selection tag_selection() {
  FolderState& f = folder_state;
  Selection s;
  for (int i = 1; i <= f.message_count; ++i) {
    if (f.message(i)->status & TAGGED) {
      if (s.count++ == 0) s.first = i;
    }
  }
  if (s.count == 0 && f.message(f.current)) {
    f.message(f.current)->status |= TAGGED;
    s = {1, f.current};
  }
  return s;
}

// Runs on each way out of save_messages once the prompt has been shown; otherwise a plain-file
// choice or its separator would carry over to the next command.
void reset_save_target() {
  save_target.plain_file = false;
  save_target.separator.reset();
}

// Reads the first bytes of `name`; empties a file that holds nothing but a DOS end-of-file
// mark. A Ctrl-Z with more after it is data, and stays.
FolderForm detect_form(const std::string& name) {
  auto in = platform::DosFile::open(name, "rb");
  if (!in) return FolderForm::mailbox;
  char first[10];
  size_t got = in->read(first, sizeof first);
  // The reading handle is closed first, since the file may be reopened for writing just below.
  in.reset();
  if (got == 1 && first[0] == 0x1A) {
    if (auto out = platform::DosFile::open(name, "w")) out->close();
    return FolderForm::mailbox;
  }
  return folder_form_of(std::string_view(first, got));
}

}  // namespace

FolderForm folder_form_of(std::string_view first_bytes) {
  // substr stops at the end of short input, so a file of no bytes or one byte counts as a mailbox.
  return first_bytes.substr(0, 2) == "\x01\x01" ? FolderForm::two_control_a : FolderForm::mailbox;
}

std::string mailer_daemon_separator(std::time_t when) {
  char text[32] = {0};
  // %e pads the day with a blank, giving for example "Tue Mar  5 09:07:03 2024". With its newline
  // that is 25 characters, which fit in the 32 bytes.
  std::strftime(text, sizeof text, "%a %b %e %H:%M:%S %Y\n", std::localtime(&when));
  return std::string("From mailer-daemon ") + text;
}

std::string save_help_text(bool is_save) {
  std::string verb = is_save ? "save" : "copy";
  std::string s = "\n\r\n\rEnter: <nothing> to not " + verb + " your message" + "s";
  s += "\n\r       '>' to " + verb + " your message" + "s" + " to your \"received\" folder (" +
       short_folder_name(options.receivedmail.expanded) + ")";
  s += "\n\r       '<' to " + verb + " your message" + "s" + " to your \"sent\" folder (" +
       short_folder_name(options.sentmail.expanded) + ")";
  s += "\n\r       a filename to output as a plain text file";
  s += "\n\r       =foldername (to save to a folder).\n\r";
  return s;
}

void save_one_message(int n, platform::DosFile& dest, bool is_save, bool existed,
                      const std::string& target_name, FromLines from_lines) {
  FolderState& f = folder_state;
  MessageHeader* m = f.message(n);
  if (m == nullptr) return;
  // The user's position is put back after the copy, so saving several tagged messages does not
  // move the current one.
  int keep_current = f.current;
  f.current = n;
  // A new message is copied as an old unread one, so that it gets its Status: line.
  bool was_new = (m->status & NEW) != 0;
  if (was_new) m->status &= uint16_t(~NEW);
  copy_message("", dest, false, false, true, from_lines);
  // NEW is off only while the copy is made; in the index the message remains new.
  if (was_new) m->status |= NEW;
  f.current = keep_current;
  if (is_save) m->status |= DELETED;
  m->status &= uint16_t(~TAGGED);
  if (existed) {
    show_error("Message %d appended to folder %s.", n, platform::native_path(target_name).c_str());
  } else {
    show_error("Message %d %s to folder %s.", n, is_save ? "saved" : "copied",
               platform::native_path(target_name).c_str());
  }
}

int16_t save_messages(int& redraw_out_r, bool from_pager, bool is_save) {
  FolderState& f = folder_state;
  std::time_t now = std::time(nullptr);
  MessageHeader* current = f.message(f.current);
  if (current == nullptr) return 0;
  // Taken before tag_selection can add a tag of its own. Putting it back when the user cancels
  // removes that tag, while tags the user set stay.
  uint16_t remembered = current->status;
  redraw_out_r = 0;
  const char* verb = is_save ? "save" : "copy";
  std::string help = save_help_text(is_save);
  Selection selected = tag_selection();
  bool several = selected.count > 1;

  std::string name;
  bool existed = false;
  bool first_round = true;
  for (;;) {
    std::string prompt =
        std::string(is_save ? "Save" : "Copy") + " message" + (several ? "s" : "") + " to: ";
    put_line(LINES - 2, 0, prompt);
    clear_to_eol();
    std::string answer;
    if (options.savename) {
      std::string user;
      // selected.first counts from 1 and return_address is given a 0-based index, hence the minus
      // 1.
      folder_name_from_address(front_end().return_address(selected.first - 1), user, true);
      answer = "=" + user;
    }
    // The directory comes up unasked on the first round only; after a rejected name the user gets
    // just the prompt, and '?' brings the list back.
    if (first_round && options.userlevel == 0) {
      redraw_out_r = 1;
      show_folder_directory(4, help, false);
      put_line(LINES - 2, 0, prompt);
    }
    first_round = false;
    // The end of input is no answer: the suggestion is taken only when the user says so.
    if (line_input(answer, LINES - 2, several ? 19 : 18, false, false) == 1) answer.clear();
    if (answer.empty()) {
      current->status = remembered;
      reset_save_target();
      return 0;
    }
    if (answer == "?") {
      redraw_out_r = 1;
      show_folder_directory(4, help, false);
      continue;
    }
    name = answer;
    if (!expand_folder_name(name, true)) continue;
    // Compared after the expansion, so that the test sees the name that would be opened and not
    // the shorthand that was typed.
    if (same_file_name(name, f.folder_name)) {
      show_error("Can't %s to same folder!", verb);
      continue;
    }
    // Taken before the open test, which creates the file.
    existed = platform::file_exists(name);
    if (cannot_open(name, "a")) {
      show_error("Cannot %s message to folder %s!", verb, platform::native_path(name).c_str());
      continue;
    }
    break;
  }

  // Has to come before the append handle is opened, because detect_form may empty the file.
  FolderForm form = detect_form(name);
  // The spooler may be appending to this file (the incoming mailbox): wait for it, briefly.
  platform::MailboxLock lock;
  lock.acquire(name, std::chrono::seconds(5));
  auto out = platform::DosFile::open(name, "a");
  if (!out) {
    show_error("Couldn't append to folder %s!", platform::native_path(name).c_str());
    current->status = remembered;
    reset_save_target();
    return 0;
  }
  // Once the directory has overwritten the screen, there are no index lines left to update one by
  // one, so the loop treats this like a call from the pager.
  if (redraw_out_r) from_pager = true;
  bool folder_mode = !save_target.plain_file;
  std::string separator = mailer_daemon_separator(now);
  // Only the first message into a new file is reported as saved or copied. Three messages to a new
  // file count 0, 1, 2 and read "saved", "appended", "appended"; for an existing file the count
  // starts at 1 and all read "appended".
  int reported = existed ? 1 : 0;
  for (int i = 1; i <= f.message_count; ++i) {
    if (!(f.message(i)->status & TAGGED)) continue;
    // A two-control-A folder gets its line before and after each message, a mailbox one "From "
    // line before it, and a plain file at most the user's separator after it.
    if (folder_mode) out->puts(form == FolderForm::two_control_a ? two_control_a_line : separator);
    save_one_message(
        i, *out, is_save, reported++ != 0, name,
        folder_mode && form == FolderForm::mailbox ? FromLines::quoted : FromLines::as_is);
    if (!from_pager) front_end().redraw_index_line(i);
    if (folder_mode && form == FolderForm::two_control_a) {
      out->puts(two_control_a_line);
    } else if (!folder_mode && save_target.separator) {
      out->puts(*save_target.separator);
    }
    if (out->error()) break;
  }
  bool closed = out->close();
  // Released after the close, so that output still buffered reaches the file while the lock is
  // held.
  lock.release();
  reset_save_target();
  if (!closed) {
    show_error("Couldn't append to folder %s!", platform::native_path(name).c_str());
    return 0;
  }
  if (several) show_error("Messages %s.", is_save ? "saved" : "copied");
  return 1;
}

}  // namespace orv
