#include "reader/ops/save.h"

#include <cstring>
#include <vector>

#include "platform/fs/dos_fs.h"
#include "platform/fs/dos_path.h"
#include "platform/fs/mailbox_lock.h"
#include "reader/config/options.h"
#include "reader/core/front_end.h"
#include "reader/core/index_screen.h"
#include "reader/core/paths.h"
#include "reader/core/reader.h"
#include "reader/ops/copy_message.h"
#include "reader/ops/envelope_line.h"
#include "reader/ops/file_checks.h"
#include "reader/ops/folder_directory_screen.h"
#include "reader/ops/folder_name_from_address.h"
#include "reader/ops/return_address.h"

namespace orv {

namespace {

struct Selection {
  int count = 0;
  int first = 0;  // 1-based
};

Selection tag_selection(FolderState& f) {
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

void reset_save_target(SaveTarget& target) {
  target.plain_file = false;
  target.separator.reset();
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

std::string mailer_daemon_separator(std::time_t when) {
  char text[32] = {0};
  // %e pads the day with a blank, giving for example "Tue Mar  5 09:07:03 2024". With its newline
  // that is 25 characters, which fit in the 32 bytes.
  std::strftime(text, sizeof text, "%a %b %e %H:%M:%S %Y\n", std::localtime(&when));
  return std::string("From mailer-daemon ") + text;
}

std::string save_help_text(Reader& reader, bool is_save) {
  const Options& o = reader.options;
  std::string verb = is_save ? "save" : "copy";
  std::string s = "\n\r\n\rEnter: <nothing> to not " + verb + " your message" + "s";
  s += "\n\r       '>' to " + verb + " your message" + "s" + " to your \"received\" folder (" +
       short_folder_name(reader, o.receivedmail.expanded) + ")";
  s += "\n\r       '<' to " + verb + " your message" + "s" + " to your \"sent\" folder (" +
       short_folder_name(reader, o.sentmail.expanded) + ")";
  s += "\n\r       a filename to output as a plain text file";
  s += "\n\r       =foldername (to save to a folder).\n\r";
  return s;
}

void save_one_message(Reader& reader, int n, platform::DosFile& dest, bool is_save, bool existed,
                      const std::string& target_name, FromLines from_lines) {
  FolderState& f = reader.folder;
  MessageHeader* m = f.message(n);
  if (m == nullptr) return;
  int keep_current = f.current;
  f.current = n;
  // A new message is copied as an old unread one, so that it gets its Status: line.
  bool was_new = (m->status & NEW) != 0;
  if (was_new) m->status &= uint16_t(~NEW);
  copy_message(reader, "", dest, false, false, true, from_lines);
  if (was_new) m->status |= NEW;
  f.current = keep_current;
  if (is_save) m->status |= DELETED;
  m->status &= uint16_t(~TAGGED);
  if (existed) {
    reader.screen.show_error("Message %d appended to folder %s.", n,
                             platform::native_path(target_name).c_str());
  } else {
    reader.screen.show_error("Message %d %s to folder %s.", n, is_save ? "saved" : "copied",
                             platform::native_path(target_name).c_str());
  }
}

namespace {

// Appends the tagged messages to `name` (`written_r`: their numbers) in the form the file is in,
// or as plain text with the save target's separator after each. False when the file could not
// be opened or a write failed: the file is then cut back to what it held.
bool append_tagged_messages(Reader& reader, const std::string& name, std::time_t now,
                            std::vector<int>& written_r) {
  FolderState& f = reader.folder;
  FolderForm form = detect_form(name);
  // The spooler may be appending to this file (the incoming mailbox): wait for it, briefly.
  platform::MailboxLock lock;
  lock.acquire(name, std::chrono::seconds(5));
  platform::FileStat before;
  int64_t original_size = platform::stat_file(name, before) ? int64_t(before.size) : 0;
  auto out = platform::DosFile::open(name, "a", platform::private_file_mode);
  if (!out) return false;
  bool folder_mode = !reader.save_target.plain_file;
  bool ok = true;
  {
    FolderCopy copy(*f.mail_file, *out, "\n");
    for (int i = 1; ok && i <= f.message_count; ++i) {
      MessageHeader* m = f.message(i);
      if (!(m->status & TAGGED)) continue;
      // A new message is copied as an old unread one, so that it gets its Status: line.
      bool was_new = (m->status & NEW) != 0;
      if (was_new) m->status &= uint16_t(~NEW);
      if (folder_mode) {
        ok = copy_in_form(copy, *f.mail_file, *m, form, "\n", now);
      } else {
        ok = copy.copy(*m, "", false, false, true) != CopyResult::write_failed &&
             (!reader.save_target.separator || copy.put(*reader.save_target.separator));
      }
      if (was_new) m->status |= NEW;
      if (ok) written_r.push_back(i);
    }
    ok = copy.finish() && ok;
  }
  ok = out->sync() && ok;
  bool closed = out->close();
  if (ok && closed) return true;
  // No torso of a message stays behind in the folder.
  platform::truncate_file(name, uint64_t(original_size));
  return false;
}

// The messages written whole: deleted when saving, untagged, and each reported as the copy of
// `name` made it ("appended" once the file held messages before it).
void mark_written(Reader& reader, const std::vector<int>& written, const std::string& name,
                  bool existed, bool is_save, bool from_pager) {
  int reported = existed ? 1 : 0;
  for (int i : written) {
    MessageHeader* m = reader.folder.message(i);
    if (is_save) m->status |= DELETED;
    m->status &= uint16_t(~TAGGED);
    if (reported++ != 0) {
      reader.screen.show_error("Message %d appended to folder %s.", i,
                               platform::native_path(name).c_str());
    } else {
      reader.screen.show_error("Message %d %s to folder %s.", i, is_save ? "saved" : "copied",
                               platform::native_path(name).c_str());
    }
    if (!from_pager) reader.front_end().redraw_index_line(i);
  }
}

}  // namespace

int16_t save_messages(Reader& reader, int& redraw_out_r, bool from_pager, bool is_save) {
  FolderState& f = reader.folder;
  std::time_t now = std::time(nullptr);
  MessageHeader* current = f.message(f.current);
  if (current == nullptr) return 0;
  uint16_t remembered = current->status;
  redraw_out_r = 0;
  const char* verb = is_save ? "save" : "copy";
  std::string help = save_help_text(reader, is_save);
  Selection selected = tag_selection(f);
  bool several = selected.count > 1;

  std::string name;
  bool existed = false;
  bool first_round = true;
  for (;;) {
    std::string prompt =
        std::string(is_save ? "Save" : "Copy") + " message" + (several ? "s" : "") + " to: ";
    reader.screen.put_line(reader.screen.lines - 2, 0, prompt);
    reader.screen.clear_to_eol();
    std::string answer;
    if (reader.options.savename) {
      std::string user;
      folder_name_from_address(
          return_address(reader.screen, reader.folder, reader.paths, selected.first - 1).address,
          user, true);
      answer = "=" + user;
    }
    if (first_round && reader.options.userlevel == 0) {
      redraw_out_r = 1;
      show_folder_directory(reader, 4, help, false);
      reader.screen.put_line(reader.screen.lines - 2, 0, prompt);
    }
    first_round = false;
    // The end of input is no answer: the suggestion is taken only when the user says so.
    if (reader.screen.line_input(answer, reader.screen.lines - 2, several ? 19 : 18, false,
                                 false) == 1)
      answer.clear();
    if (answer.empty()) {
      current->status = remembered;
      reset_save_target(reader.save_target);
      return 0;
    }
    if (answer == "?") {
      redraw_out_r = 1;
      show_folder_directory(reader, 4, help, false);
      continue;
    }
    name = answer;
    if (!expand_folder_name(reader, name, true)) continue;
    if (same_file_name(name, f.folder_name)) {
      reader.screen.show_error("Can't %s to same folder!", verb);
      continue;
    }
    // Taken before the open test, which creates the file.
    existed = platform::file_exists(name);
    if (cannot_open(name, "a")) {
      reader.screen.show_error("Cannot %s message to folder %s!", verb,
                               platform::native_path(name).c_str());
      continue;
    }
    break;
  }

  // Nothing is marked deleted until every copy is written whole and on disk: a full disk
  // must not cost a message.
  std::vector<int> written;
  if (!append_tagged_messages(reader, name, now, written)) {
    reader.screen.show_error("Couldn't append to folder %s!", platform::native_path(name).c_str());
    current->status = remembered;
    reset_save_target(reader.save_target);
    return 0;
  }
  if (redraw_out_r) from_pager = true;
  mark_written(reader, written, name, existed, is_save, from_pager);
  reset_save_target(reader.save_target);
  if (several) reader.screen.show_error("Messages %s.", is_save ? "saved" : "copied");
  return 1;
}

}  // namespace orv
