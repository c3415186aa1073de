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
#include "reader/core/scan_sink.h"
#include "reader/core/sort.h"
#include "reader/screen/terminal_print.h"
#include "reader/screen/text_screen.h"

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
  ScanProgress(Reader& reader, bool add_new_only, const std::string& folder_name)
      : screen_(reader.screen) {
    bool first_scan = reader.folder.read_count == 0;
    int count = reader.folder.message_count;
    if (first_scan) {
      row_ = reader.screen.lines - 2;
      column_ = 17;
      reader.screen.move_cursor(row_, 0);
      reader.screen.clear_to_eol();
      reader.screen.put_line(row_, 0, "Reading message: 0   ");
      show_meter(add_new_only ? "Reading New Messages" : "Reading Messages", 0);
    } else {
      row_ = reader.screen.lines;
      const std::string shown = platform::native_path(folder_name);
      column_ = int(shown.size()) + 22;
      reader.screen.move_cursor(reader.screen.lines - 1, 0);
      reader.screen.clear_to_eol();
      reader.screen.move_cursor(reader.screen.lines, 0);
      reader.screen.clear_to_eol();
      if (add_new_only) {
        reader.screen.put_line_fmt(row_, 0, "Reading in %s, message: %d   ", shown.c_str(), count);
      } else {
        reader.screen.put_line_fmt(row_, 0, "Reading in %s, message: 0   ", shown.c_str());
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
    screen_.put_line_fmt(row_, column_, "%d", count);
    show_meter("", (count % 5) * 20);
  }

  void done() { update(last_count_, true); }

 private:
  TextScreen& screen_;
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
[[noreturn]] void copy_write_failed(Reader& reader, const std::string& temp_file_name, int err,
                                    std::string_view line, int64_t offset) {
  terminal_printf("\n\rWrite to tempfile %s failed!!\n\r",
                  platform::native_path(temp_file_name).c_str());
  terminal_printf("** %d - %s. **\n\r", err, error_description_of(err).c_str());
  terminal_printf(">> %s <<\n\r", std::string(line.substr(0, line.find('\n'))).c_str());
  terminal_printf("curpos = %ld\n\r", long(offset));
  close_meter();
  write_failure_exit(reader);
}

void report_not_a_folder(Reader& reader) {
  reader.screen.clear_screen();
  reader.screen.put_line_fmt(reader.screen.lines - 3, 0,
                             "%s is not in mail folder format. I can't read it!!",
                             platform::native_path(reader.folder.folder_name).c_str());
  close_meter();
  reader.screen.put_line(reader.screen.lines - 1, 0, "Press return to continue: ");
  reader.screen.read_key();
}

void choose_current(Reader& reader, bool add_new_only) {
  FolderState& f = reader.folder;
  if (add_new_only && f.current > 0) return;
  f.current = 0;
  if (f.message_count == 0) return;
  f.current = 1;
  if (reader.options.pointnew) {
    for (int i = 1; i <= f.message_count; ++i) {
      if (f.message(i)->status & NEW) {
        f.current = i;
        break;
      }
    }
  }
  if (reader.headers_per_page > 0) f.header_page = (f.current - 1) / reader.headers_per_page;
}

// What a scan of the folder from `start` to its end found.
struct SequentialScan {
  bool not_a_folder = false;
  int64_t folder_end = 0;
  std::unique_ptr<CopyWriter> copy_writer;  // still holding the end of the copy
};

SequentialScan scan_sequentially(Reader& reader, platform::DosFile& folder, int64_t start,
                                 bool add_new_only, platform::DosFile* copy, int64_t copy_offset,
                                 ScanProgress& progress) {
  FolderState& f = reader.folder;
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
  if (failure.failed)
    copy_write_failed(reader, f.temp_file_name, failure.error, failure.line, failure.offset);
  if (sink.failed()) {
    result.not_a_folder = true;
    return result;
  }
  f.message_count = scanner.finish();
  return result;
}

// A full scan in parts, when the folder is large enough and nothing asks for the sequential
// scan. False when the folder was not read, and is to be read from top to bottom.
bool scan_in_parts_if_large(Reader& reader, platform::DosFile& folder, platform::DosFile* copy,
                            ScanProgress& progress, SequentialScan& result_r) {
  int64_t size = folder.size();
  int parts = scan_parts_for(reader.scan_settings, size);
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
  request.incoming = reader.folder.folder_type == INCOMING_MAILBOX;
  request.copy = copy;
  request.progress = [&progress](int count) { progress.update(count, false); };
  PartsResult parts_result;
  reader.last_scan_parts = int(request.starts.size());
  switch (scan_in_parts(request, reader.folder, parts_result)) {
    case PartsOutcome::scanned:
      break;
    case PartsOutcome::not_a_folder:
      result_r.not_a_folder = true;
      break;
    case PartsOutcome::copy_failed:  // reported, and the program ends there
      copy_write_failed(reader, reader.folder.temp_file_name, parts_result.error,
                        parts_result.failed_line, parts_result.failed_offset);
    case PartsOutcome::sequential:
      reader.last_scan_parts = 1;
      // A piece of the copy may have been written.
      if (copy && !copy->truncate(0))
        copy_write_failed(reader, reader.folder.temp_file_name, errno, "", 0);
      return false;
  }
  result_r.folder_end = parts_result.folder_end;
  progress.update(reader.folder.message_count, false);
  return true;
}

}  // namespace

std::string private_copy_name(Reader& reader, std::string_view name) {
  std::string base(base_name(name));
  if (base == "mbox" || base == "mailbox" || base == "inbox" || (!base.empty() && base[0] == '.'))
    base = reader.paths.user_name;
  // One copy per running reader: two readers of one mailbox must never write into, reopen or
  // remove each other's copy.
  platform::TaskEntry self;
  int id = platform::TaskFirst(self) ? self.process_id : reader.task_number;
  return default_mailbox_path(reader, reader.options.tmpdir.expanded, "mb") + base + "." +
         std::to_string(id);
}

int folder_type_of(const ReaderPaths& paths, std::string_view name) {
  if (name.empty()) return NO_FOLDER;
  const std::string& home = paths.mail_home;
  if (!home.empty() && name.size() > home.size() && name.compare(0, home.size(), home) == 0) {
    size_t last_slash = name.rfind('/');
    if (last_slash == home.size() - 1) return INCOMING_MAILBOX;
  }
  return name == paths.incoming_mailbox ? INCOMING_MAILBOX : ORDINARY_FOLDER;
}

int64_t file_size(Reader& reader, std::string_view name) {
  platform::FileStat st;
  if (!platform::stat_file(name, st)) {
    terminal_fprintf(stderr, "Bytes(%s) - failed!\n",
                     platform::native_path(std::string(name)).c_str());
    reader.screen.read_key();
    emergency_exit(reader);
  }
  return int64_t(st.size);
}

namespace {

// The private copy of the incoming mailbox, opened to be written from `offset_r` on.
std::unique_ptr<platform::DosFile> open_private_copy(Reader& reader, const FolderState& f,
                                                     bool add_new_only, int64_t& offset_r) {
  // Binary, because CopyWriter makes the CR LF line ends of the text file itself. A full
  // scan makes the copy afresh and exclusively, readable by the user only: the temp
  // directory may be shared, and the copy holds the user's mail.
  std::unique_ptr<platform::DosFile> copy;
  if (add_new_only && platform::file_exists(f.temp_file_name)) {
    copy = platform::DosFile::open(f.temp_file_name, "ab");
  } else {
    platform::remove_file(f.temp_file_name);
    copy = platform::DosFile::create_exclusive(f.temp_file_name, true);
    if (copy) note_temp_file_made(reader, f.temp_file_name);
  }
  if (!copy) {
    int err = errno;
    terminal_printf(add_new_only ? "\n\rCouldn't reopen file %s for use as temp file.\n\r"
                                 : "\n\rCouldn't open file %s for use as temp file.\n\r",
                    platform::native_path(f.temp_file_name).c_str());
    report_errno(err);
    write_failure_exit(reader);
  }
  offset_r = add_new_only ? copy->size() : 0;
  return copy;
}

// Where an add-new scan starts: after what the last scan read.
int64_t seek_to_new_mail(Reader& reader, const FolderState& f, platform::DosFile& folder) {
  if (!folder.seek(0, SEEK_END)) {
    int err = errno;
    terminal_printf("\n\rCouldn't seek to %ld (end of folder) in %s!\n\r", long(f.mailfile_size),
                    platform::native_path(f.folder_name).c_str());
    report_errno(err);
    close_meter();
    emergency_exit(reader);
  }
  folder.seek(f.mailfile_size, SEEK_SET);
  return f.mailfile_size;
}

// After the scan of the incoming mailbox: the mailbox is closed and let go, the copy written
// out and opened as the file the reader works on.
void finish_incoming_scan(Reader& reader, FolderState& f, std::unique_ptr<platform::DosFile> folder,
                          platform::MailboxLock& lock, SequentialScan& scan,
                          platform::DosFile& copy) {
  f.mailfile_size = scan.folder_end;
  if (!folder->close()) {
    int err = errno;
    terminal_printf("\n\rClose on folder %s failed!!\n\r",
                    platform::native_path(f.folder_name).c_str());
    report_errno(err);
    write_failure_exit(reader);
  }
  f.print = take_folder_print(f.folder_name, scan.folder_end);
  lock.release();
  if ((scan.copy_writer && !scan.copy_writer->flush()) || !copy.close()) {
    int err = errno;
    terminal_printf("\n\rClose on tempfile %s failed!!\n\r",
                    platform::native_path(f.temp_file_name).c_str());
    report_errno(err);
    write_failure_exit(reader);
  }
  f.mail_file = platform::DosFile::open(f.temp_file_name, "rt");
  if (!f.mail_file) {
    int err = errno;
    terminal_printf("\n\rAugh! Couldn't reopen %s as temp file.\n\r",
                    platform::native_path(f.temp_file_name).c_str());
    report_errno(err);
    normal_exit(reader);
  }
}

// The form of the first message's separator is the folder's (a folder that mixes both is
// written back in the form it starts with).
void note_folder_form(FolderState& f, bool add_new_only) {
  if (!add_new_only) f.form = FolderForm::mailbox;
  for (int i = 1; i <= f.message_count; ++i) {
    const MessageHeader& m = *f.message(i);
    if (m.index_number != 1) continue;
    char first_bytes[2] = {};
    f.form = f.mail_file->read_at(first_bytes, 2, m.offset) == 2 ? folder_form_of({first_bytes, 2})
                                                                 : FolderForm::mailbox;
    break;
  }
}

}  // namespace

int read_headers(Reader& reader, bool add_new_only) {
  FolderState& f = reader.folder;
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
      write_failure_exit(reader);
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
  if (incoming) copy = open_private_copy(reader, f, add_new_only, copy_offset);

  ScanProgress progress(reader, add_new_only, f.folder_name);
  int64_t start = add_new_only ? seek_to_new_mail(reader, f, *folder) : 0;

  SequentialScan scan;
  reader.last_scan_parts = 1;
  if (add_new_only || !scan_in_parts_if_large(reader, *folder, copy.get(), progress, scan))
    scan =
        scan_sequentially(reader, *folder, start, add_new_only, copy.get(), copy_offset, progress);
  ++f.read_count;
  if (scan.not_a_folder) {
    close_meter();
    if (copy) copy->close();
    report_not_a_folder(reader);
    return -1;
  }

  if (incoming) {
    finish_incoming_scan(reader, f, std::move(folder), lock, scan, *copy);
  } else {
    folder->seek(0, SEEK_END);
    f.mailfile_size = folder->tell();
    folder->rewind();
    f.mail_file = std::move(folder);
    f.print = take_folder_print(f.folder_name, f.mailfile_size);
  }
  note_folder_form(f, add_new_only);
  sort_messages(reader, f.message_count, true);
  choose_current(reader, add_new_only);
  progress.done();
  close_meter();
  return f.message_count;
}

namespace {

// Every notice names files, by their Linux paths.
std::string notice_naming(const char* format, const std::string& a, const std::string& b = "") {
  char text[600];
  std::snprintf(text, sizeof text, format, platform::native_path(a).c_str(),
                b.empty() ? "" : platform::native_path(b).c_str());
  return text;
}

void remove_private_copy(Reader& reader, FolderState& f) {
  f.mail_file.reset();
  forget_temp_file(reader, f.temp_file_name);
  if (!platform::remove_file(f.temp_file_name)) {
    terminal_printf("Sorry, can't unlink the temp file %s [%s]!\n\r",
                    platform::native_path(f.temp_file_name).c_str(), error_name_of(errno).c_str());
    quick_exit(reader);
  }
}

// Finishes a rewrite of the folder that a stopped reader left; the notice to give, if any.
std::string recover_interrupted_rewrite(const std::string& temp_dir, const std::string& name) {
  std::string rewrite_temp;
  switch (finish_interrupted_rewrite(name, rewrite_temp_name_in(temp_dir, name), &rewrite_temp)) {
    case Recovery::none:
      break;
    case Recovery::finished:
      return notice_naming("Finished the rewrite of %s that was cut short.", name);
    case Recovery::failed:
      return notice_naming(
          "Couldn't finish the rewrite of %s that was cut short; its new contents are in %s.", name,
          rewrite_temp);
  }
  return {};
}

// Opens the folder for read_headers; false when there is no such file (the folder is then
// empty).
bool open_folder(Reader& reader, FolderState& f, const std::string& name, int type,
                 bool add_new_only) {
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
      return false;
    }
    terminal_printf("\n\rfail on open in newmbox, open %s failed!!\n\r",
                    platform::native_path(name).c_str());
    report_errno(err);
    write_failure_exit(reader);
  }
  if (type == INCOMING_MAILBOX) {
    stream.reset();  // read_headers opens it under the lock
    if (add_new_only) {
      f.mail_file.reset();
    }
  } else {
    f.mail_file = std::move(stream);
  }
  return true;
}

}  // namespace

int newmbox(Reader& reader, std::string_view name_in, bool add_new_only) {
  FolderState& f = reader.folder;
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
  auto done = [&] {
    if (!notice.empty()) reader.screen.set_error(notice);
    return 0;
  };
  for (;;) {
    int type = folder_type_of(reader.paths, name);
    std::string copy_name =
        type == INCOMING_MAILBOX ? private_copy_name(reader, name) : std::string();

    if (previous_type == INCOMING_MAILBOX && !add_new_only && !f.temp_file_name.empty() &&
        platform::file_exists(f.temp_file_name))
      remove_private_copy(reader, f);

    bool same_folder = add_new_only && name == f.folder_name;
    f.folder_name = name;
    f.folder_type = type;
    f.temp_file_name = copy_name;
    reader.screen.clear_error();
    if (changed_by_other)
      notice = notice_naming("%s was changed by another program; reading it again.", name);
    if (std::string recovered = recover_interrupted_rewrite(reader.options.tmpdir.expanded, name);
        !recovered.empty())
      notice = recovered;
    if (!add_new_only) {
      f.message_count = 0;
      f.current = 0;
      f.header_page = 0;
      f.print = FolderPrint{};
    }
    if (!open_folder(reader, f, name, type, add_new_only)) return done();

    int result = read_headers(reader, add_new_only);
    // Shown on the screen already; in the error text too, for the folder box's Info list.
    if (result == -1)
      notice = notice_naming("%s is not in mail folder format. I can't read it!!", name);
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
