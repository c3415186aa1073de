#include "reader/ops/leavembox.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/fs/dos_file.h"
#include "platform/fs/dos_fs.h"
#include "platform/fs/dos_path.h"
#include "reader/config/options.h"
#include "reader/core/exitprog.h"
#include "reader/core/folder_print.h"
#include "reader/core/folder_rewrite.h"
#include "reader/core/folder_state.h"
#include "reader/core/front_end.h"
#include "reader/core/index_screen.h"
#include "reader/core/newmbox.h"
#include "reader/core/paths.h"
#include "reader/core/reader.h"
#include "reader/core/reader_state.h"
#include "reader/ops/copy_message.h"
#include "reader/ops/envelope_line.h"
#include "reader/ops/folder_directory_screen.h"
#include "reader/ops/out_utils.h"
#include "reader/ops/save.h"
#include "reader/ops/sort.h"
#include "reader/screen/keys.h"
#include "reader/screen/line_input.h"
#include "reader/screen/messages.h"
#include "reader/screen/screen.h"
#include "reader/screen/terminal_print.h"

namespace orv {

namespace {

constexpr std::string_view control_a_separator = "\x01\x01\n";

const char* plural(int n) { return n > 1 ? "s" : ""; }

struct Counts {
  int kept = 0, stored = 0, deleted = 0;
};

Counts count_dispositions() {
  Counts c;
  for (int i = 1; i <= folder_state.message_count; ++i) {
    switch (folder_state.message(i)->exit_disposition) {
      case KEEP:
        ++c.kept;
        break;
      case STORE:
        ++c.stored;
        break;
      case DELETE:
        ++c.deleted;
        break;
      default:
        break;
    }
  }
  return c;
}

// Gives `disposition` to every undecided message for which `wanted` holds; returns how many.
template <typename Pred>
int decide(uint8_t disposition, Pred wanted) {
  int n = 0;
  for (int i = 1; i <= folder_state.message_count; ++i) {
    MessageHeader* m = folder_state.message(i);
    if (m->exit_disposition == UNDECIDED && wanted(*m)) {
      m->exit_disposition = disposition;
      ++n;
    }
  }
  return n;
}

template <typename Pred>
int count_undecided(Pred wanted) {
  int n = 0;
  for (int i = 1; i <= folder_state.message_count; ++i) {
    const MessageHeader* m = folder_state.message(i);
    if (m->exit_disposition == UNDECIDED && wanted(*m)) ++n;
  }
  return n;
}

// The answer to one leaving question: the default, or the user's when asking.
int answer(bool asking, bool default_yes, const char* template_name, const std::string& question) {
  if (!asking) return default_yes ? 'y' : 'n';
  return front_end().ask_yes_no(template_name, question);
}

bool abandons(int key) { return key == 'q' || key == 'Q' || key == escape_key; }

std::string summary(const Counts& c) {
  char text[160] = {0};
  if (c.kept > 0) {
    if (c.stored > 0 && c.deleted > 0) {
      std::snprintf(text, sizeof text, "[Keeping %d message%s, storing %d, and deleting %d.]",
                    c.kept, plural(c.kept), c.stored, c.deleted);
    } else if (c.stored > 0) {
      std::snprintf(text, sizeof text, "[Keeping %d message%s and storing %d.]", c.kept,
                    plural(c.kept), c.stored);
    } else if (c.deleted > 0) {
      std::snprintf(text, sizeof text, "[Keeping %d message%s and deleting %d.]", c.kept,
                    plural(c.kept), c.deleted);
    } else {
      std::snprintf(text, sizeof text, "[Keeping %s.]", c.kept > 1 ? "all messages" : "message");
    }
  } else if (c.stored > 0) {
    if (c.deleted > 0) {
      std::snprintf(text, sizeof text, "[Storing %d message%s and deleting %d.]", c.stored,
                    plural(c.stored), c.deleted);
    } else {
      std::snprintf(text, sizeof text, "[Storing %s.]", c.stored > 1 ? "all messages" : "message");
    }
  } else if (c.deleted > 0) {
    std::snprintf(text, sizeof text, "[Deleting all messages.]");
  }
  return text;
}

std::string emergency_folder_name() {
  return expand_env_path(reader_paths.home_dir) + "/emergncy.mbx";
}

// The form of the received folder, from its first bytes; a new one is a mailbox.
FolderForm received_form(const std::string& name) {
  auto in = platform::DosFile::open(name, "rb");
  if (!in) return FolderForm::mailbox;
  char first[10];
  size_t got = in->read(first, sizeof first);
  return folder_form_of(std::string_view(first, got));
}

// The stored messages, in the received folder's form, as the part of the rewrite that is
// moved there; false when a write failed.
bool write_stored_messages(platform::DosFile& out, FolderForm form, std::time_t now) {
  FolderState& f = folder_state;
  FolderCopy copy(*f.mail_file, out, "\n");
  bool ok = true;
  for (int i = 1; ok && i <= f.message_count; ++i) {
    const MessageHeader& m = *f.message(i);
    if (m.exit_disposition == STORE) ok = copy_in_form(copy, *f.mail_file, m, form, "\n", now);
  }
  return copy.finish() && ok;
}

// The kept messages from message `first` on, in the form the folder was read in, as the
// folder's new contents from there; false when a write failed.
bool write_kept_messages(platform::DosFile& out, int first, std::time_t now) {
  FolderState& f = folder_state;
  // A binary stream: separators and lines get the line end of text files themselves.
  const std::string line_end(platform::text_line_end());
  FolderCopy copy(*f.mail_file, out, line_end);
  bool ok = true;
  for (int i = first; ok && i <= f.message_count; ++i) {
    const MessageHeader& m = *f.message(i);
    if (m.exit_disposition != KEEP) continue;
    ok = copy_in_form(copy, *f.mail_file, m, f.form, line_end, now);
  }
  return copy.finish() && ok;
}

[[noreturn]] void copy_failed() {
  terminal_printf("\n\rWrite in copy_message failed\n\r");
  write_failure_exit();
}

// Appends [from, to) of the file `name` (to -1: its end) to `out`; false when that failed.
bool append_range(platform::DosFile& out, const std::string& name, int64_t from, int64_t to) {
  auto in = platform::DosFile::open(name, "rb");
  if (!in) return false;
  std::vector<char> buffer(size_t(1) << 16);
  for (int64_t at = from; to < 0 || at < to;) {
    size_t want =
        to < 0 ? buffer.size() : size_t(std::min<int64_t>(int64_t(buffer.size()), to - at));
    size_t got = in->read_at(buffer.data(), want, at);
    if (got == 0) return to < 0;
    if (out.write(buffer.data(), got) != got) return false;
    at += int64_t(got);
  }
  return true;
}

// The rescue when the folder cannot be written: its new contents (the part of the folder that
// stays, then the temporary file's) go to the emergency folder, after whatever an earlier
// rescue left there. `folder` is a copy: the open folder's name changes here.
void rescue(std::string folder, const FolderRewrite& rewrite) {
  FolderState& f = folder_state;
  set_error("Couldn't modify folder!");
  f.folder_name = emergency_folder_name();
  auto out = platform::DosFile::open(f.folder_name, "ab", platform::private_file_mode);
  if (!out || !append_range(*out, folder, 0, rewrite.keep()) ||
      !append_range(*out, rewrite.temp_name(), rewrite.temp_contents_offset(),
                    rewrite.temp_contents_end()) ||
      !out->close()) {
    set_error("Can't copy mailbox, system trouble!!!");
    emergency_exit();
  }
  show_error("Saved mail in %s.", platform::native_path(f.folder_name).c_str());
}

// The first message, in mailbox order, that leaving changes: from it on the folder is written
// anew, the messages before it stay as they are on disk. message_count + 1 when none changes.
// The offsets are the folder's own only for an ordinary folder.
int first_changed_message() {
  FolderState& f = folder_state;
  if (f.folder_type == INCOMING_MAILBOX) return 1;
  int first = f.message_count + 1;
  for (int i = 1; i <= f.message_count; ++i) {
    const MessageHeader& m = *f.message(i);
    if (m.exit_disposition != KEEP || m.status_changed || m.index_number != i) {
      first = i;
      break;
    }
  }
  // The new part begins with a 0x01 0x01 line. After a message opened by one and ended only by
  // the From_ line that followed it (a folder mixing both kinds), that line would close the
  // message before instead of opening the next: such a message is written anew too.
  auto opened_by_control_a = [&](const MessageHeader& m) {
    char start[2] = {};
    return f.mail_file->read_at(start, 2, m.offset) == 2 && start[0] == 1 && start[1] == 1;
  };
  // By a line of its own: 0x01 bytes inside a line close nothing (found by fuzzing).
  auto closed_by_control_a = [&](int64_t end) {
    char tail[5] = {};
    int64_t from = std::max<int64_t>(0, end - 5);
    size_t got = f.mail_file->read_at(tail, size_t(end - from), from);
    std::string_view t(tail, got);
    for (std::string_view line :
         {std::string_view("\x01\x01\n"), std::string_view("\x01\x01\r\n")}) {
      if (!t.ends_with(line)) continue;
      size_t start = t.size() - line.size();
      if ((start == 0 && from == 0) || (start > 0 && t[start - 1] == '\n')) return true;
    }
    return false;
  };
  while (first > 1 && first <= f.message_count + 1) {
    const MessageHeader& before = *f.message(first - 1);
    int64_t end = first <= f.message_count ? f.message(first)->offset : f.mailfile_size;
    if (!opened_by_control_a(before) || closed_by_control_a(end)) break;
    --first;
  }
  return first;
}

void read_again_changed_folder() {
  FolderState& f = folder_state;
  std::string name = f.folder_name;
  newmbox(shared_reader(), name, false);
  show_error("%s was changed by another program; it has been read again.",
             platform::native_path(name).c_str());
}

}  // namespace

int leave_folder(bool resyncing, bool quitting, bool may_ask) {
  FolderState& f = folder_state;
  if (f.message_count <= 0) return 0;
  bool asking = options.ask && !(quitting && !may_ask);
  for (int i = 1; i <= f.message_count; ++i) f.message(i)->exit_disposition = UNDECIDED;

  auto is_deleted = [](const MessageHeader& m) { return (m.status & DELETED) != 0; };
  if (int n = count_undecided(is_deleted)) {
    int key = answer(asking, options.alwaysdelete, "DELBOX",
                     std::string("Delete message") + plural(n) + "? (y/n) ");
    if (abandons(key)) return -1;
    if (key == 'y') decide(DELETE, is_deleted);
  }
  auto any = [](const MessageHeader&) { return true; };
  if (f.folder_type != INCOMING_MAILBOX || resyncing) decide(KEEP, any);
  if (f.folder_type == INCOMING_MAILBOX && !resyncing) {
    auto is_read = [](const MessageHeader& m) { return !(m.status & UNREAD); };
    bool refused_move = false;
    if (int n = count_undecided(is_read)) {
      int key =
          answer(asking, options.alwaysstore, "RECBOX",
                 std::string("Move read message") + plural(n) + " to \"received\" folder? (y/n) ");
      if (abandons(key)) return -1;
      decide(key == 'y' ? STORE : KEEP, is_read);
      refused_move = asking && key != 'y';
    }
    if (refused_move) {
      decide(KEEP, any);
    } else if (int n = count_undecided(any)) {
      int key =
          answer(asking, options.alwayskeep, "KEEPBOX",
                 std::string("Keep unread message") + plural(n) + " in incoming mailbox? (y/n) ");
      if (abandons(key)) return -1;
      decide(key == 'n' ? STORE : KEEP, any);
    }
  }

  Counts c = count_dispositions();
  if (c.kept + c.stored + c.deleted != f.message_count) {
    set_error("Something wrong in message counts! Folder unchanged.");
    emergency_exit();
  }
  bool status_changed = false;
  for (int i = 1; i <= f.message_count; ++i) {
    MessageHeader* m = f.message(i);
    if (!resyncing && (m->status & NEW)) {
      m->status &= uint16_t(~NEW);
      m->status_changed = 1;
    }
    if (m->status_changed) status_changed = true;
  }
  if (c.deleted == 0 && c.stored == 0 && !status_changed && !resyncing) {
    set_error("Folder unchanged.");
    return 0;
  }
  if ((c.kept > 0 || c.stored > 0) && options.sortby != SORT_MAILBOX) {
    int saved = options.sortby;
    options.sortby = SORT_MAILBOX;
    sort_messages(f.message_count, false);
    options.sortby = saved;
  }
  std::string said = summary(c);

  // From here to the end of the copy the folder is locked: a spooler append waits, and either
  // comes before the check (and is reported) or lands after the new contents.
  FolderRewrite rewrite(f.folder_name, shared_reader().task_number);
  switch (rewrite.lock_and_check(f.print)) {
    case FolderRewrite::Check::unchanged:
      break;
    case FolderRewrite::Check::changed:
      // Never written over: what the index says is no longer what the file holds.
      rewrite.unlock();
      read_again_changed_folder();
      return -1;
    case FolderRewrite::Check::grown:
    case FolderRewrite::Check::locked:
      set_error("New mail has just arrived. Resynchronizing...");
      return -1;
  }
  if (platform::file_exists(f.folder_name) && !platform::may_write_file(f.folder_name)) {
    show_error("Permission to append to %s denied!  Leaving folder intact.\n",
               platform::native_path(f.folder_name).c_str());
    return 0;
  }
  set_error(said);

  // A rewrite that could not be finished at the start still holds the only whole copy of
  // the folder's new contents: never written over.
  std::string elsewhere = rewrite_temp_name_in(options.tmpdir.expanded, f.folder_name);
  for (const std::string& unfinished : {rewrite_temp_name(f.folder_name), elsewhere}) {
    if (!platform::file_exists(unfinished)) continue;
    show_error("Permission to create temp file %s for writing denied! Leaving folder intact.",
               platform::native_path(unfinished).c_str());
    return 0;
  }
  // Stored messages are moved to the received folder by the rewrite itself, as one step that
  // a later start finishes exactly once.
  const std::string move_to = c.stored > 0 ? options.receivedmail.expanded : std::string();
  if (c.stored > 0 && cannot_open(move_to, "a")) {
    show_error("Permission to append to %s denied!  Leaving folder intact.\n",
               platform::native_path(move_to).c_str());
    return 0;
  }
  bool rewriting = c.kept > 0 || c.stored > 0;
  int first_changed = c.kept > 0 ? first_changed_message() : 1;
  int64_t keep = f.folder_type == INCOMING_MAILBOX  ? 0
                 : first_changed <= f.message_count ? f.message(first_changed)->offset
                                                    : f.mailfile_size;
  if (rewriting && !rewrite.create_temp(keep, move_to)) {
    int err = errno;
    // A folder in a directory that takes no new files (a system mail directory) is rewritten
    // through the temp directory instead.
    bool refused = err == EACCES || err == EPERM || err == EROFS;
    if (!refused || !rewrite.create_temp_elsewhere(elsewhere, keep, move_to)) {
      if (refused) {
        show_error("Permission to create temp file %s for writing denied! Leaving folder intact.",
                   platform::native_path(rewrite.temp_name()).c_str());
        return 0;
      }
      char text[300];
      std::snprintf(text, sizeof text, "Could not create temp file %s!",
                    platform::native_path(rewrite.temp_name()).c_str());
      put_centred(LINES - 1, text);
      emergency_exit();
    }
  }

  std::time_t now = std::time(nullptr);
  if (c.kept > 0 && !write_kept_messages(rewrite.out(), first_changed, now)) {
    rewrite.abandon();
    copy_failed();
  }
  if (c.stored > 0 && (!rewrite.start_moved() ||
                       !write_stored_messages(rewrite.out(), received_form(move_to), now))) {
    rewrite.abandon();
    copy_failed();
  }

  f.mail_file.reset();
  if (rewriting) {
    if (!rewrite.commit()) {
      // The new contents never reached the disk whole, or the move could not be made: the
      // folder is as it was.
      if (rewrite.temp_name().empty()) copy_failed();
      if (rewrite.folder_damaged()) {
        // The next start finishes the copy from the temporary file.
        terminal_printf("\n\rCouldn't modify folder %s; its new contents are in %s.\n\r",
                        platform::native_path(f.folder_name).c_str(),
                        platform::native_path(rewrite.temp_name()).c_str());
        emergency_exit();
      }
      rescue(f.folder_name, rewrite);
      rewrite.abandon();
    }
  } else if (f.folder_type != INCOMING_MAILBOX && !options.keepempty) {
    platform::remove_file(f.folder_name);
    f.mailfile_size = 0;
    return 1;
  } else {
    if (f.folder_type != INCOMING_MAILBOX)
      show_error("Keeping empty folder '%s'.", platform::native_path(f.folder_name).c_str());
    if (auto out = platform::DosFile::open(f.folder_name, "wb")) out->close();
  }
  platform::FileStat st;
  f.mailfile_size = platform::stat_file(f.folder_name, st) ? int64_t(st.size) : 0;
  f.print = take_folder_print(f.folder_name, f.mailfile_size);
  return 1;
}

void quit(bool may_ask) {
  if (leave_folder(false, true, may_ask) != -1) normal_exit();
}

int resynchronise() {
  if (leave_folder(true, false, true) == -1) return 0;
  FolderState& f = folder_state;
  if (cannot_open(f.folder_name, "rb")) {
    terminal_fprintf(stderr, "Can't open folder '%s' for reading!\n",
                     platform::native_path(f.folder_name).c_str());
    normal_exit();
  }
  std::string name = f.folder_name;
  newmbox(shared_reader(), name, false);
  return 1;
}

namespace {

std::string change_folder_help() {
  std::string s = "\n\r\n\rEnter: <nothing> to not change to a new folder,";
  s += "\n\r       '!' to change to your incoming mailbox (";
  s += platform::native_path(reader_paths.incoming_mailbox);
  s += ")\n\r       '>' to change to your \"received\" folder (";
  s += short_folder_name(shared_reader(), options.receivedmail.expanded);
  s += ")\n\r       '<' to change to your \"sent\" folder (";
  s += short_folder_name(shared_reader(), options.sentmail.expanded);
  s += ")\n\r       or =foldername";
  s += " (folder in your folder directory ";
  s += platform::native_path(options.maildir.expanded);
  s += ").\n\r";
  return s;
}

}  // namespace

int change_folder() {
  FolderState& f = folder_state;
  move_cursor(LINES - 3, 30);
  clear_to_eol();
  std::string help = change_folder_help();
  int redraw = 0;
  if (options.userlevel == 0) {
    show_folder_directory(4, help, true);
    redraw = 1;
  }
  std::string name;
  for (;;) {
    put_line(LINES - 2, 0, "Change to which folder: ");
    clear_to_eol();
    std::string answer;
    if (line_input(answer, LINES - 2, 24, false, false) != 0) answer.clear();
    if (answer.empty()) return redraw;
    if (answer == "?") {
      show_folder_directory(4, help, true);
      redraw = 1;
      continue;
    }
    name = answer;
    if (!expand_folder_name(shared_reader(), name, true)) continue;
    if (same_file_name(name, f.folder_name)) {
      set_error("Already reading that folder!");
      return redraw;
    }
    bool absent_incoming = name == reader_paths.incoming_mailbox && !platform::file_exists(name);
    if (!absent_incoming && cannot_open(name, "rb")) {
      show_error("Can't open folder '%s' for reading!", platform::native_path(name).c_str());
      continue;
    }
    break;
  }
  if (leave_folder(false, false, true) != -1) newmbox(shared_reader(), name, false);
  return 1;
}

int exit_without_changes() {
  int changes = 0;
  for (int i = 1; i <= folder_state.message_count; ++i) {
    const MessageHeader* m = folder_state.message(i);
    if ((m->status & DELETED) || m->status_changed) ++changes;
  }
  if (changes > 0) {
    char text[64];
    std::snprintf(text, sizeof text, "Abandon change%s to mailbox? (y/n) ",
                  changes == 1 ? "" : "s");
    prompt_line(text);
    write_at_cursor("n%c", '\b');
    if (read_key() != 'y') return -1;
  }
  normal_exit();
}

}  // namespace orv
