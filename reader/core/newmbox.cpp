#include "reader/core/newmbox.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "common/meter.h"
#include "platform/fs/dos_file.h"
#include "platform/fs/dos_fs.h"
#include "platform/fs/dos_path.h"
#include "platform/fs/mailbox_lock.h"
#include "platform/process/task_list.h"
#include "reader/config/options.h"
#include "reader/core/error_names.h"
#include "reader/core/exitprog.h"
#include "reader/core/folder_lines.h"
#include "reader/core/folder_parts.h"
#include "reader/core/folder_print.h"
#include "reader/core/folder_rewrite.h"
#include "reader/core/folder_scanner.h"
#include "reader/core/folder_state.h"
#include "reader/core/front_end.h"
#include "reader/core/parallel_scan.h"
#include "reader/core/paths.h"
#include "reader/core/reader.h"
#include "reader/core/reader_state.h"
#include "reader/core/scan_sink.h"
#include "reader/core/sort.h"
#include "reader/screen/keys.h"
#include "reader/screen/messages.h"
#include "reader/screen/screen.h"
#include "reader/screen/terminal_print.h"

namespace orv {

namespace {

// Blocks of 64 KiB: a read into a buffer of that size stays in cache, and the stream hands
// reads of its own buffer size straight through.
constexpr size_t read_block = 1 << 16;

void report_errno(int err) {
  terminal_printf("** %s - %s. **\n\r", error_name_of(err).c_str(),
                  error_description_of(err).c_str());
}

std::string_view base_name(std::string_view path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The "Reading message: n" line and the meter. The count is redrawn at most every 50 ms (and
// at the end), so that a large folder is not held up by its own progress display.
class ScanProgress {
 public:
  ScanProgress(bool add_new_only, const std::string& folder_name) {
    bool first_scan = folder_state.read_count == 0;
    int count = folder_state.message_count;
    if (first_scan) {
      row_ = LINES - 2;
      column_ = 17;
      move_cursor(row_, 0);
      clear_to_eol();
      put_line(row_, 0, "Reading message: 0   ");
      show_meter(add_new_only ? "Reading New Messages" : "Reading Messages", 0);
    } else {
      row_ = LINES;
      const std::string shown = platform::native_path(folder_name);
      column_ = int(shown.size()) + 22;
      move_cursor(LINES - 1, 0);
      clear_to_eol();
      move_cursor(LINES, 0);
      clear_to_eol();
      if (add_new_only) {
        put_line_fmt(row_, 0, "Reading in %s, message: %d   ", shown.c_str(), count);
      } else {
        put_line_fmt(row_, 0, "Reading in %s, message: 0   ", shown.c_str());
      }
      show_meter(add_new_only ? "Reading New Message" : "Reading Messages", (count % 5) * 20);
    }
  }

  static void found(int count, void* self) {
    static_cast<ScanProgress*>(self)->update(count, false);
  }

  void update(int count, bool final) {
    last_count_ = count;
    auto now = std::chrono::steady_clock::now();
    if (!final && shown_once_ && now - last_shown_ < std::chrono::milliseconds(50)) return;
    shown_once_ = true;
    last_shown_ = now;
    put_line_fmt(row_, column_, "%d", count);
    show_meter("", (count % 5) * 20);
  }

  void done() { update(last_count_, true); }

 private:
  int row_, column_;
  int last_count_ = 0;
  bool shown_once_ = false;
  std::chrono::steady_clock::time_point last_shown_;
};

// Hands the folder from `start` to the splitter in blocks of read_block and returns the
// position after the last block handed over. The folder is read, not mapped: another program
// may shorten an ordinary folder while it is read, and a mapping would then end the reader.
template <typename Splitter>
int64_t feed_folder(platform::DosFile& folder, int64_t start, Splitter& splitter) {
  int64_t end = start;
  std::vector<char> buffer(read_block);
  for (;;) {
    size_t got = folder.read(buffer.data(), buffer.size());
    if (got == 0) break;
    end += int64_t(got);
    if (!splitter.feed(std::string_view(buffer.data(), got))) break;
  }
  return end;
}

// Reports a failed write to the private copy and ends the program; `offset` is the copy
// offset of `line`.
[[noreturn]] void copy_write_failed(int err, std::string_view line, int64_t offset) {
  terminal_printf("\n\rWrite to tempfile %s failed!!\n\r",
                  platform::native_path(folder_state.temp_file_name).c_str());
  terminal_printf("** %d - %s. **\n\r", err, error_description_of(err).c_str());
  terminal_printf(">> %s <<\n\r", std::string(line.substr(0, line.find('\n'))).c_str());
  terminal_printf("curpos = %ld\n\r", long(offset));
  close_meter();
  write_failure_exit(shared_reader());
}

void report_not_a_folder() {
  clear_screen();
  put_line_fmt(LINES - 3, 0, "%s is not in mail folder format. I can't read it!!",
               platform::native_path(folder_state.folder_name).c_str());
  close_meter();
  put_line(LINES - 1, 0, "Press return to continue: ");
  read_key();
}

void choose_current(bool add_new_only) {
  FolderState& f = folder_state;
  if (add_new_only && f.current > 0) return;
  f.current = 0;
  if (f.message_count == 0) return;
  f.current = 1;
  if (options.pointnew) {
    for (int i = 1; i <= f.message_count; ++i) {
      if (f.message(i)->status & NEW) {
        f.current = i;
        break;
      }
    }
  }
  if (headers_per_page > 0) f.header_page = (f.current - 1) / headers_per_page;
}

// What a scan of the folder from `start` to its end found.
struct SequentialScan {
  bool not_a_folder = false;
  int64_t folder_end = 0;
  std::unique_ptr<CopyWriter> copy_writer;  // still holding the end of the copy
};

SequentialScan scan_sequentially(platform::DosFile& folder, int64_t start, bool add_new_only,
                                 platform::DosFile* copy, int64_t copy_offset,
                                 ScanProgress& progress) {
  FolderState& f = folder_state;
  FolderScanner::Hooks hooks;
  hooks.message_found = &ScanProgress::found;
  hooks.context = &progress;
  FolderScanner scanner(f, f.folder_type == INCOMING_MAILBOX, add_new_only, hooks);
  SequentialScan result;
  if (copy) result.copy_writer = std::make_unique<CopyWriter>(copy);
  ScanSink sink(scanner, result.copy_writer.get(), copy_offset);
  FolderLineSplitter<ScanSink> splitter(sink, start);
  result.folder_end = feed_folder(folder, start, splitter);
  splitter.finish();
  const auto& failure = sink.copy_failure();
  if (failure.failed) copy_write_failed(failure.error, failure.line, failure.offset);
  if (sink.failed()) {
    result.not_a_folder = true;
    return result;
  }
  f.message_count = scanner.finish();
  return result;
}

// A full scan in parts, when the folder is large enough and nothing asks for the sequential
// scan. False when the folder was not read, and is to be read from top to bottom.
bool scan_in_parts_if_large(platform::DosFile& folder, platform::DosFile* copy,
                            ScanProgress& progress, SequentialScan& result_r) {
  int64_t size = folder.size();
  int parts = scan_parts_for(size);
  if (parts < 2) return false;
  // A file whose first line is no separator is no folder: the sequential scan says so after
  // that line, where looking for the parts' starts would read the whole file.
  char head[512];
  std::string_view first(head, folder.read_at(head, sizeof head, 0));
  size_t text = first.find_first_not_of("\r\n");
  if (text != std::string_view::npos) {
    first.remove_prefix(text);
    if (!first.starts_with("From ") && !first.starts_with("\x01\x01") &&
        !first.starts_with("Forward to "))
      return false;
  }
  PartsRequest request;
  request.starts = folder_part_starts(folder, size, parts);
  if (request.starts.size() < 2) return false;
  request.folder = &folder;
  request.size = size;
  request.incoming = folder_state.folder_type == INCOMING_MAILBOX;
  request.copy = copy;
  request.progress = [&progress](int count) { progress.update(count, false); };
  PartsResult parts_result;
  last_scan_parts = int(request.starts.size());
  switch (scan_in_parts(request, folder_state, parts_result)) {
    case PartsOutcome::scanned:
      break;
    case PartsOutcome::not_a_folder:
      result_r.not_a_folder = true;
      break;
    case PartsOutcome::copy_failed:  // reported, and the program ends there
      copy_write_failed(parts_result.error, parts_result.failed_line, parts_result.failed_offset);
    case PartsOutcome::sequential:
      last_scan_parts = 1;
      // A piece of the copy may have been written.
      if (copy && !copy->truncate(0)) copy_write_failed(errno, "", 0);
      return false;
  }
  result_r.folder_end = parts_result.folder_end;
  progress.update(folder_state.message_count, false);
  return true;
}

}  // namespace

std::string private_copy_name(std::string_view name) {
  std::string base(base_name(name));
  if (base == "mbox" || base == "mailbox" || base == "inbox" || (!base.empty() && base[0] == '.'))
    base = reader_paths.user_name;
  // One copy per running reader: two readers of one mailbox must never write into, reopen or
  // remove each other's copy.
  platform::TaskEntry self;
  int id = platform::TaskFirst(self) ? self.process_id : task_number;
  return default_mailbox_path(options.tmpdir.expanded, "mb") + base + "." + std::to_string(id);
}

int folder_type_of(std::string_view name) {
  if (name.empty()) return NO_FOLDER;
  const std::string& home = reader_paths.mail_home;
  if (!home.empty() && name.size() > home.size() && name.compare(0, home.size(), home) == 0) {
    size_t last_slash = name.rfind('/');
    if (last_slash == home.size() - 1) return INCOMING_MAILBOX;
  }
  return name == reader_paths.incoming_mailbox ? INCOMING_MAILBOX : ORDINARY_FOLDER;
}

int64_t file_size(std::string_view name) {
  platform::FileStat st;
  if (!platform::stat_file(name, st)) {
    terminal_fprintf(stderr, "Bytes(%s) - failed!\n",
                     platform::native_path(std::string(name)).c_str());
    read_key();
    emergency_exit(shared_reader());
  }
  return int64_t(st.size);
}

int read_headers(bool add_new_only) {
  FolderState& f = folder_state;
  bool incoming = f.folder_type == INCOMING_MAILBOX;

  // The folder stream was opened by newmbox; for an add-new scan of the incoming mailbox it
  // is reopened here, since mail_file is the copy.
  std::unique_ptr<platform::DosFile> folder;
  if (incoming) {
    folder = platform::DosFile::open(f.folder_name, "rb");
    if (!folder) {
      int err = errno;
      if (err == ENOENT) return f.message_count;
      terminal_printf("\n\rfail on open in newmbox, open %s failed!!\n\r",
                      platform::native_path(f.folder_name).c_str());
      report_errno(err);
      write_failure_exit(shared_reader());
    }
  } else {
    folder = std::move(f.mail_file);
  }

  // Spooler appends wait while the incoming mailbox is copied, so that a message is either
  // wholly in the copy or wholly after mailfile_size. A lock that cannot be had (a read-only
  // mailbox, a holder that never lets go) leaves the copy to the folder's size as before.
  platform::MailboxLock lock;
  if (incoming) lock.acquire(f.folder_name);

  std::unique_ptr<platform::DosFile> copy;
  int64_t copy_offset = 0;
  if (incoming) {
    // Binary, because CopyWriter makes the CR LF line ends of the text file itself. A full
    // scan makes the copy afresh and exclusively, readable by the user only: the temp
    // directory may be shared, and the copy holds the user's mail.
    if (add_new_only && platform::file_exists(f.temp_file_name)) {
      copy = platform::DosFile::open(f.temp_file_name, "ab");
    } else {
      platform::remove_file(f.temp_file_name);
      copy = platform::DosFile::create_exclusive(f.temp_file_name, true);
      if (copy) note_temp_file_made(shared_reader(), f.temp_file_name);
    }
    if (!copy) {
      int err = errno;
      terminal_printf(add_new_only ? "\n\rCouldn't reopen file %s for use as temp file.\n\r"
                                   : "\n\rCouldn't open file %s for use as temp file.\n\r",
                      platform::native_path(f.temp_file_name).c_str());
      report_errno(err);
      write_failure_exit(shared_reader());
    }
    copy_offset = add_new_only ? copy->size() : 0;
  }

  ScanProgress progress(add_new_only, f.folder_name);
  int64_t start = 0;
  if (add_new_only) {
    if (!folder->seek(0, SEEK_END)) {
      int err = errno;
      terminal_printf("\n\rCouldn't seek to %ld (end of folder) in %s!\n\r", long(f.mailfile_size),
                      platform::native_path(f.folder_name).c_str());
      report_errno(err);
      close_meter();
      emergency_exit(shared_reader());
    }
    folder->seek(f.mailfile_size, SEEK_SET);
    start = f.mailfile_size;
  }

  SequentialScan scan;
  last_scan_parts = 1;
  if (add_new_only || !scan_in_parts_if_large(*folder, copy.get(), progress, scan))
    scan = scan_sequentially(*folder, start, add_new_only, copy.get(), copy_offset, progress);
  ++f.read_count;
  if (scan.not_a_folder) {
    close_meter();
    if (copy) copy->close();
    report_not_a_folder();
    return -1;
  }
  int64_t folder_end = scan.folder_end;

  if (incoming) {
    f.mailfile_size = folder_end;
    if (!folder->close()) {
      int err = errno;
      terminal_printf("\n\rClose on folder %s failed!!\n\r",
                      platform::native_path(f.folder_name).c_str());
      report_errno(err);
      write_failure_exit(shared_reader());
    }
    f.print = take_folder_print(f.folder_name, folder_end);
    lock.release();
    if ((scan.copy_writer && !scan.copy_writer->flush()) || !copy->close()) {
      int err = errno;
      terminal_printf("\n\rClose on tempfile %s failed!!\n\r",
                      platform::native_path(f.temp_file_name).c_str());
      report_errno(err);
      write_failure_exit(shared_reader());
    }
    f.mail_file = platform::DosFile::open(f.temp_file_name, "rt");
    if (!f.mail_file) {
      int err = errno;
      terminal_printf("\n\rAugh! Couldn't reopen %s as temp file.\n\r",
                      platform::native_path(f.temp_file_name).c_str());
      report_errno(err);
      normal_exit(shared_reader());
    }
  } else {
    folder->seek(0, SEEK_END);
    f.mailfile_size = folder->tell();
    folder->rewind();
    f.mail_file = std::move(folder);
    f.print = take_folder_print(f.folder_name, f.mailfile_size);
  }
  // The form of the first message's separator is the folder's (a folder that mixes both is
  // written back in the form it starts with).
  if (!add_new_only) f.form = FolderForm::mailbox;
  for (int i = 1; i <= f.message_count; ++i) {
    const MessageHeader& m = *f.message(i);
    if (m.index_number != 1) continue;
    char first_bytes[2] = {};
    f.form = f.mail_file->read_at(first_bytes, 2, m.offset) == 2 ? folder_form_of({first_bytes, 2})
                                                                 : FolderForm::mailbox;
    break;
  }
  sort_messages(shared_reader(), f.message_count, true);
  choose_current(add_new_only);
  progress.done();
  close_meter();
  return f.message_count;
}

int newmbox(std::string_view name_in, bool add_new_only) {
  FolderState& f = folder_state;
  std::string name(name_in);
  std::string previous = f.folder_name.substr(0, 255);
  int previous_type = f.folder_type;
  // New mail only grows a folder at its end: one that changed otherwise (another reader
  // rewrote it) is read again from the start.
  bool changed_by_other = add_new_only && name == f.folder_name &&
                          folder_change_since(name, f.print) == FolderChange::changed;
  if (changed_by_other) add_new_only = false;
  // Said once the folder is read (sorting clears the error text).
  std::string notice;
  // Every notice names files, by their Linux paths.
  auto say = [&](const char* format, const std::string& a, const std::string& b = "") {
    char text[600];
    std::snprintf(text, sizeof text, format, platform::native_path(a).c_str(),
                  b.empty() ? "" : platform::native_path(b).c_str());
    notice = text;
  };
  auto done = [&] {
    if (!notice.empty()) set_error(notice);
    return 0;
  };
  for (;;) {
    int type = folder_type_of(name);
    std::string copy_name = type == INCOMING_MAILBOX ? private_copy_name(name) : std::string();

    if (previous_type == INCOMING_MAILBOX && !add_new_only && !f.temp_file_name.empty() &&
        platform::file_exists(f.temp_file_name)) {
      f.mail_file.reset();
      forget_temp_file(shared_reader(), f.temp_file_name);
      if (!platform::remove_file(f.temp_file_name)) {
        terminal_printf("Sorry, can't unlink the temp file %s [%s]!\n\r",
                        platform::native_path(f.temp_file_name).c_str(),
                        error_name_of(errno).c_str());
        quick_exit(shared_reader());
      }
    }

    bool same_folder = add_new_only && name == f.folder_name;
    f.folder_name = name;
    f.folder_type = type;
    f.temp_file_name = copy_name;
    clear_error();
    if (changed_by_other) say("%s was changed by another program; reading it again.", name);
    std::string rewrite_temp;
    switch (finish_interrupted_rewrite(name, rewrite_temp_name_in(options.tmpdir.expanded, name),
                                       &rewrite_temp)) {
      case Recovery::none:
        break;
      case Recovery::finished:
        say("Finished the rewrite of %s that was cut short.", name);
        break;
      case Recovery::failed:
        say("Couldn't finish the rewrite of %s that was cut short; its new contents are in %s.",
            name, rewrite_temp);
        break;
    }
    if (!add_new_only) {
      f.message_count = 0;
      f.current = 0;
      f.header_page = 0;
      f.print = FolderPrint{};
    }
    f.mail_file.reset();
    std::unique_ptr<platform::DosFile> stream = platform::DosFile::open(name, "rb");
    if (!stream) {
      int err = errno;
      if (!platform::file_exists(name)) {
        f.mailfile_size = 0;
        f.print = FolderPrint{};
        f.message_count = 0;
        f.selected = 0;
        f.current = 0;
        return done();
      }
      terminal_printf("\n\rfail on open in newmbox, open %s failed!!\n\r",
                      platform::native_path(name).c_str());
      report_errno(err);
      write_failure_exit(shared_reader());
    }
    if (type == INCOMING_MAILBOX) {
      stream.reset();  // read_headers opens it under the lock
      if (add_new_only) {
        f.mail_file.reset();
      }
    } else {
      f.mail_file = std::move(stream);
    }

    int result = read_headers(add_new_only);
    // Shown on the screen already; in the error text too, for the folder box's Info list.
    if (result == -1) say("%s is not in mail folder format. I can't read it!!", name);
    if (result == -1 && !previous.empty() && previous != name) {
      f.folder_name = "Notarealfolder";
      f.folder_type = NO_FOLDER;
      name = previous;
      previous.clear();
      previous_type = NO_FOLDER;
      add_new_only = false;
      continue;
    }
    if (result == -1) {
      f.message_count = 0;
      f.current = 0;
    }
    if (!same_folder) f.selected = 0;
    return done();
  }
}

}  // namespace orv
