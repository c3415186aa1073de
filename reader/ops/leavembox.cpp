#include "reader/ops/leavembox.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/fs/dos_file.h"
#include "platform/fs/dos_fs.h"
#include "platform/fs/dos_path.h"
#include "reader/core/exitprog.h"
#include "reader/core/folder_print.h"
#include "reader/core/folder_rewrite.h"
#include "reader/core/front_end.h"
#include "reader/core/index_screen.h"
#include "reader/core/newmbox.h"
#include "reader/core/paths.h"
#include "reader/core/reader.h"
#include "reader/core/sort.h"
#include "reader/ops/copy_message.h"
#include "reader/ops/envelope_line.h"
#include "reader/ops/file_checks.h"
#include "reader/ops/folder_directory_screen.h"
#include "reader/ops/save.h"
#include "reader/screen/terminal_print.h"
#include "reader/screen/text_screen.h"

namespace orv {

namespace {

constexpr std::string_view control_a_separator = "\x01\x01\n";

const char* plural(int n) { return n > 1 ? "s" : ""; }

struct Counts {
  int kept = 0, stored = 0, deleted = 0;
};

Counts count_dispositions(const FolderState& f) {
  Counts c;
  for (int i = 1; i <= f.message_count; ++i) {
    switch (f.message(i)->exit_disposition) {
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
int decide(FolderState& f, uint8_t disposition, Pred wanted) {
  int n = 0;
  for (int i = 1; i <= f.message_count; ++i) {
    MessageHeader* m = f.message(i);
    if (m->exit_disposition == UNDECIDED && wanted(*m)) {
      m->exit_disposition = disposition;
      ++n;
    }
  }
  return n;
}

template <typename Pred>
int count_undecided(const FolderState& f, Pred wanted) {
  int n = 0;
  for (int i = 1; i <= f.message_count; ++i) {
    const MessageHeader* m = f.message(i);
    if (m->exit_disposition == UNDECIDED && wanted(*m)) ++n;
  }
  return n;
}

// The answer to one leaving question: the default, or the user's when asking.
int answer(Reader& reader, bool asking, bool default_yes, const char* template_name,
           const std::string& question) {
  if (!asking) return default_yes ? 'y' : 'n';
  return reader.front_end().ask_yes_no(template_name, question);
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

std::string emergency_folder_name(Reader& reader) {
  return expand_env_path(reader, reader.paths.home_dir) + "/emergncy.mbx";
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
bool write_stored_messages(FolderState& f, platform::DosFile& out, FolderForm form,
                           std::time_t now) {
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
bool write_kept_messages(FolderState& f, platform::DosFile& out, int first, std::time_t now) {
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

[[noreturn]] void copy_failed(Reader& reader) {
  terminal_printf("\n\rWrite in copy_message failed\n\r");
  write_failure_exit(reader);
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
void rescue(Reader& reader, std::string folder, const FolderRewrite& rewrite) {
  FolderState& f = reader.folder;
  reader.screen.set_error("Couldn't modify folder!");
  f.folder_name = emergency_folder_name(reader);
  auto out = platform::DosFile::open(f.folder_name, "ab", platform::private_file_mode);
  if (!out || !append_range(*out, folder, 0, rewrite.keep()) ||
      !append_range(*out, rewrite.temp_name(), rewrite.temp_contents_offset(),
                    rewrite.temp_contents_end()) ||
      !out->close()) {
    reader.screen.set_error("Can't copy mailbox, system trouble!!!");
    emergency_exit(reader);
  }
  reader.screen.show_error("Saved mail in %s.", platform::native_path(f.folder_name).c_str());
}

// The first message, in mailbox order, that leaving changes: from it on the folder is written
// anew, the messages before it stay as they are on disk. message_count + 1 when none changes.
// The offsets are the folder's own only for an ordinary folder.
int first_changed_message(const FolderState& f) {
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

void read_again_changed_folder(Reader& reader) {
  std::string name = reader.folder.folder_name;
  newmbox(reader, name, false);
  reader.screen.show_error("%s was changed by another program; it has been read again.",
                           platform::native_path(name).c_str());
}

// Asks what becomes of the messages (or takes the options' answers when not asking): the
// deleted ones, then in the incoming mailbox the read ones and the rest; every other folder
// keeps what is not deleted. False when the user abandoned leaving.
bool decide_dispositions(Reader& reader, bool resyncing, bool asking) {
  FolderState& f = reader.folder;
  for (int i = 1; i <= f.message_count; ++i) f.message(i)->exit_disposition = UNDECIDED;

  auto is_deleted = [](const MessageHeader& m) { return (m.status & DELETED) != 0; };
  if (int n = count_undecided(f, is_deleted)) {
    int key = answer(reader, asking, reader.options.alwaysdelete, "DELBOX",
                     std::string("Delete message") + plural(n) + "? (y/n) ");
    if (abandons(key)) return false;
    if (key == 'y') decide(f, DELETE, is_deleted);
  }
  auto any = [](const MessageHeader&) { return true; };
  if (f.folder_type != INCOMING_MAILBOX || resyncing) {
    decide(f, KEEP, any);
    return true;
  }
  auto is_read = [](const MessageHeader& m) { return !(m.status & UNREAD); };
  bool refused_move = false;
  if (int n = count_undecided(f, is_read)) {
    int key =
        answer(reader, asking, reader.options.alwaysstore, "RECBOX",
               std::string("Move read message") + plural(n) + " to \"received\" folder? (y/n) ");
    if (abandons(key)) return false;
    decide(f, key == 'y' ? STORE : KEEP, is_read);
    refused_move = asking && key != 'y';
  }
  if (refused_move) {
    decide(f, KEEP, any);
  } else if (int n = count_undecided(f, any)) {
    int key =
        answer(reader, asking, reader.options.alwayskeep, "KEEPBOX",
               std::string("Keep unread message") + plural(n) + " in incoming mailbox? (y/n) ");
    if (abandons(key)) return false;
    decide(f, key == 'n' ? STORE : KEEP, any);
  }
  return true;
}

// Takes the new mark off every message (leaving, not resynchronising, makes them old); true
// when any message's status has changed since the folder was read.
bool settle_status_changes(FolderState& f, bool resyncing) {
  bool status_changed = false;
  for (int i = 1; i <= f.message_count; ++i) {
    MessageHeader* m = f.message(i);
    if (!resyncing && (m->status & NEW)) {
      m->status &= uint16_t(~NEW);
      m->status_changed = 1;
    }
    if (m->status_changed) status_changed = true;
  }
  return status_changed;
}

// The messages in the order the folder holds them, as the rewrite copies them; the sort option
// stays as it was.
void put_in_mailbox_order(Reader& reader) {
  int& sortby = reader.options.sortby;
  if (sortby == SORT_MAILBOX) return;
  int saved = sortby;
  sortby = SORT_MAILBOX;
  sort_messages(reader, reader.folder.message_count, false);
  sortby = saved;
}

// Locks the folder for the rewrite and makes sure it still holds what was read. False (leaving
// abandoned) when another program changed it (it is read again) or mail is arriving.
bool lock_unchanged_folder(Reader& reader, FolderRewrite& rewrite) {
  // From here to the end of the copy the folder is locked: a spooler append waits, and either
  // comes before the check (and is reported) or lands after the new contents.
  switch (rewrite.lock_and_check(reader.folder.print)) {
    case FolderRewrite::Check::unchanged:
      return true;
    case FolderRewrite::Check::changed:
      // Never written over: what the index says is no longer what the file holds.
      rewrite.unlock();
      read_again_changed_folder(reader);
      return false;
    case FolderRewrite::Check::grown:
    case FolderRewrite::Check::locked:
      reader.screen.set_error("New mail has just arrived. Resynchronizing...");
      return false;
  }
  return false;
}

// False, with the reason in the error text, when the folder exists but may not be written.
bool folder_writable(Reader& reader) {
  const std::string& name = reader.folder.folder_name;
  if (!platform::file_exists(name) || platform::may_write_file(name)) return true;
  reader.screen.show_error("Permission to append to %s denied!  Leaving folder intact.\n",
                           platform::native_path(name).c_str());
  return false;
}

// A rewrite that could not be finished at the start still holds the only whole copy of the
// folder's new contents: never written over. True, with the reason in the error text, when such
// a temporary file (beside the folder or `elsewhere`) is there.
bool unfinished_rewrite_left(Reader& reader, const std::string& elsewhere) {
  for (const std::string& unfinished : {rewrite_temp_name(reader.folder.folder_name), elsewhere}) {
    if (!platform::file_exists(unfinished)) continue;
    reader.screen.show_error(
        "Permission to create temp file %s for writing denied! Leaving folder intact.",
        platform::native_path(unfinished).c_str());
    return true;
  }
  return false;
}

// False, with the reason in the error text, when the received folder `move_to` cannot be
// appended to (no name: nothing is stored).
bool received_folder_appendable(TextScreen& screen, const std::string& move_to) {
  if (move_to.empty() || !cannot_open(move_to, "a")) return true;
  screen.show_error("Permission to append to %s denied!  Leaving folder intact.\n",
                    platform::native_path(move_to).c_str());
  return false;
}

// The temporary file of the rewrite, beside the folder or, for a folder in a directory that
// takes no new files (a system mail directory), `elsewhere` in the temp directory. False when
// neither may be made (the reason in the error text); a failure of another kind ends the
// program.
bool create_rewrite_temp(Reader& reader, FolderRewrite& rewrite, const std::string& elsewhere,
                         int64_t keep, const std::string& move_to) {
  TextScreen& screen = reader.screen;
  if (rewrite.create_temp(keep, move_to)) return true;
  int err = errno;
  bool refused = err == EACCES || err == EPERM || err == EROFS;
  if (refused && rewrite.create_temp_elsewhere(elsewhere, keep, move_to)) return true;
  if (refused) {
    screen.show_error(
        "Permission to create temp file %s for writing denied! Leaving folder intact.",
        platform::native_path(rewrite.temp_name()).c_str());
    return false;
  }
  char text[300];
  std::snprintf(text, sizeof text, "Could not create temp file %s!",
                platform::native_path(rewrite.temp_name()).c_str());
  screen.put_centred(screen.lines - 1, text);
  emergency_exit(reader);
}

// The folder's new contents into the temporary file: the kept messages from `first_changed` on,
// then the stored ones as the part moved to `move_to`. A failed write ends the program.
void write_new_contents(Reader& reader, FolderRewrite& rewrite, const Counts& c, int first_changed,
                        const std::string& move_to) {
  FolderState& f = reader.folder;
  std::time_t now = std::time(nullptr);
  if (c.kept > 0 && !write_kept_messages(f, rewrite.out(), first_changed, now)) {
    rewrite.abandon();
    copy_failed(reader);
  }
  if (c.stored > 0 && (!rewrite.start_moved() ||
                       !write_stored_messages(f, rewrite.out(), received_form(move_to), now))) {
    rewrite.abandon();
    copy_failed(reader);
  }
}

// Puts the new contents in place of the folder's. When that fails the folder is as it was: its
// new contents are rescued to the emergency folder, or, when the folder itself was damaged,
// left in the temporary file for the next start and the program ends.
void commit_rewrite(Reader& reader, FolderRewrite& rewrite) {
  FolderState& f = reader.folder;
  if (rewrite.commit()) return;
  if (rewrite.temp_name().empty()) copy_failed(reader);
  if (rewrite.folder_damaged()) {
    // The next start finishes the copy from the temporary file.
    terminal_printf("\n\rCouldn't modify folder %s; its new contents are in %s.\n\r",
                    platform::native_path(f.folder_name).c_str(),
                    platform::native_path(rewrite.temp_name()).c_str());
    emergency_exit(reader);
  }
  rescue(reader, f.folder_name, rewrite);
  rewrite.abandon();
}

// A folder left with no message: an ordinary folder is removed unless the keepempty option
// keeps it; the incoming mailbox is emptied. True when it was removed.
bool empty_folder(Reader& reader) {
  FolderState& f = reader.folder;
  if (f.folder_type != INCOMING_MAILBOX && !reader.options.keepempty) {
    platform::remove_file(f.folder_name);
    f.mailfile_size = 0;
    return true;
  }
  if (f.folder_type != INCOMING_MAILBOX)
    reader.screen.show_error("Keeping empty folder '%s'.",
                             platform::native_path(f.folder_name).c_str());
  if (auto out = platform::DosFile::open(f.folder_name, "wb")) out->close();
  return false;
}

}  // namespace

int leave_folder(Reader& reader, bool resyncing, bool quitting, bool may_ask) {
  FolderState& f = reader.folder;
  if (f.message_count <= 0) return 0;
  bool asking = reader.options.ask && !(quitting && !may_ask);
  if (!decide_dispositions(reader, resyncing, asking)) return -1;

  Counts c = count_dispositions(f);
  if (c.kept + c.stored + c.deleted != f.message_count) {
    reader.screen.set_error("Something wrong in message counts! Folder unchanged.");
    emergency_exit(reader);
  }
  bool status_changed = settle_status_changes(f, resyncing);
  if (c.deleted == 0 && c.stored == 0 && !status_changed && !resyncing) {
    reader.screen.set_error("Folder unchanged.");
    return 0;
  }
  if (c.kept > 0 || c.stored > 0) put_in_mailbox_order(reader);
  std::string said = summary(c);

  FolderRewrite rewrite(f.folder_name, reader.task_number);
  if (!lock_unchanged_folder(reader, rewrite)) return -1;
  if (!folder_writable(reader)) return 0;
  reader.screen.set_error(said);
  std::string elsewhere = rewrite_temp_name_in(reader.options.tmpdir.expanded, f.folder_name);
  if (unfinished_rewrite_left(reader, elsewhere)) return 0;
  // Stored messages are moved to the received folder by the rewrite itself, as one step that
  // a later start finishes exactly once.
  const std::string move_to = c.stored > 0 ? reader.options.receivedmail.expanded : std::string();
  if (!received_folder_appendable(reader.screen, move_to)) return 0;

  bool rewriting = c.kept > 0 || c.stored > 0;
  int first_changed = c.kept > 0 ? first_changed_message(f) : 1;
  int64_t keep = f.folder_type == INCOMING_MAILBOX  ? 0
                 : first_changed <= f.message_count ? f.message(first_changed)->offset
                                                    : f.mailfile_size;
  if (rewriting && !create_rewrite_temp(reader, rewrite, elsewhere, keep, move_to)) return 0;
  write_new_contents(reader, rewrite, c, first_changed, move_to);

  f.mail_file.reset();
  if (rewriting) {
    commit_rewrite(reader, rewrite);
  } else if (empty_folder(reader)) {
    return 1;
  }
  platform::FileStat st;
  f.mailfile_size = platform::stat_file(f.folder_name, st) ? int64_t(st.size) : 0;
  f.print = take_folder_print(f.folder_name, f.mailfile_size);
  return 1;
}

void quit(Reader& reader, bool may_ask) {
  if (leave_folder(reader, false, true, may_ask) != -1) normal_exit(reader);
}

int resynchronise(Reader& reader) {
  if (leave_folder(reader, true, false, true) == -1) return 0;
  FolderState& f = reader.folder;
  if (cannot_open(f.folder_name, "rb")) {
    terminal_fprintf(stderr, "Can't open folder '%s' for reading!\n",
                     platform::native_path(f.folder_name).c_str());
    normal_exit(reader);
  }
  std::string name = f.folder_name;
  newmbox(reader, name, false);
  return 1;
}

namespace {

std::string change_folder_help(Reader& reader) {
  std::string s = "\n\r\n\rEnter: <nothing> to not change to a new folder,";
  s += "\n\r       '!' to change to your incoming mailbox (";
  s += platform::native_path(reader.paths.incoming_mailbox);
  s += ")\n\r       '>' to change to your \"received\" folder (";
  s += short_folder_name(reader, reader.options.receivedmail.expanded);
  s += ")\n\r       '<' to change to your \"sent\" folder (";
  s += short_folder_name(reader, reader.options.sentmail.expanded);
  s += ")\n\r       or =foldername";
  s += " (folder in your folder directory ";
  s += platform::native_path(reader.options.maildir.expanded);
  s += ").\n\r";
  return s;
}

}  // namespace

int change_folder(Reader& reader) {
  FolderState& f = reader.folder;
  reader.screen.move_cursor(reader.screen.lines - 3, 30);
  reader.screen.clear_to_eol();
  std::string help = change_folder_help(reader);
  int redraw = 0;
  if (reader.options.userlevel == 0) {
    show_folder_directory(reader, 4, help, true);
    redraw = 1;
  }
  std::string name;
  for (;;) {
    reader.screen.put_line(reader.screen.lines - 2, 0, "Change to which folder: ");
    reader.screen.clear_to_eol();
    std::string answer;
    if (reader.screen.line_input(answer, reader.screen.lines - 2, 24, false, false) != 0)
      answer.clear();
    if (answer.empty()) return redraw;
    if (answer == "?") {
      show_folder_directory(reader, 4, help, true);
      redraw = 1;
      continue;
    }
    name = answer;
    if (!expand_folder_name(reader, name, true)) continue;
    if (same_file_name(name, f.folder_name)) {
      reader.screen.set_error("Already reading that folder!");
      return redraw;
    }
    bool absent_incoming = name == reader.paths.incoming_mailbox && !platform::file_exists(name);
    if (!absent_incoming && cannot_open(name, "rb")) {
      reader.screen.show_error("Can't open folder '%s' for reading!",
                               platform::native_path(name).c_str());
      continue;
    }
    break;
  }
  if (leave_folder(reader, false, false, true) != -1) newmbox(reader, name, false);
  return 1;
}

int exit_without_changes(Reader& reader) {
  int changes = 0;
  for (int i = 1; i <= reader.folder.message_count; ++i) {
    const MessageHeader* m = reader.folder.message(i);
    if ((m->status & DELETED) || m->status_changed) ++changes;
  }
  if (changes > 0) {
    char text[64];
    std::snprintf(text, sizeof text, "Abandon change%s to mailbox? (y/n) ",
                  changes == 1 ? "" : "s");
    reader.screen.prompt_line(text);
    reader.screen.write_at_cursor("n%c", '\b');
    if (reader.screen.read_key() != 'y') return -1;
  }
  normal_exit(reader);
}

}  // namespace orv
