// Reader operations on a large folder, side by side with the system tools doing the same work:
// leaving the folder after reading only its last message, which writes that message only
// (beside dd conv=fsync of the same bytes), each sort order, the whole-text search for a word
// in the last message (grep -F -i -c), the copy that leaving makes, alone, and leaving the
// folder with its first message deleted, which rewrites all of it in place (cp of the same
// file; and the floor of a rewrite: a copy flushed to disk with dd conv=fsync, twice, as the
// new contents go to a flushed temporary file first and are then copied over the folder).
//
//   bench_reader_ops FOLDER WORD
//
// FOLDER is rewritten; run_bench.sh hands it a fresh copy. Times are wall-clock seconds; peak
// memory is the resident high-water mark of this process, or of the tool's process.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/fs/dos_file.h"
#include "platform/fs/dos_fs.h"
#include "reader/commands/reader_front_end.h"
#include "reader/config/options.h"
#include "reader/core/folder_state.h"
#include "reader/core/newmbox.h"
#include "reader/core/reader.h"
#include "reader/core/sort.h"
#include "reader/ops/copy_message.h"
#include "reader/ops/leavembox.h"
#include "reader/ops/pattern.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

double self_cpu_seconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

long self_peak_kb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// Runs a tool; its time and peak memory.
bool run_tool(const std::vector<std::string>& args, double& seconds_r, long& peak_kb_r) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  auto t = Clock::now();
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) return false;
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  rusage u{};
  wait4(pid, &status, 0, &u);
  seconds_r = seconds_since(t);
  peak_kb_r = u.ru_maxrss;
  return true;
}

void time_row(const char* what, double seconds) { std::printf("%-34s %8.3f s\n", what, seconds); }

void row(const char* what, double ours, long ours_kb, const char* tool, double theirs,
         long theirs_kb) {
  if (tool) {
    std::printf("%-34s %8.3f s %8ld KB   %-22s %8.3f s %8ld KB   ratio %5.2f\n", what, ours,
                ours_kb, tool, theirs, theirs_kb, theirs > 0 ? ours / theirs : 0.0);
  } else {
    std::printf("%-34s %8.3f s %8ld KB\n", what, ours, ours_kb);
  }
}

// What the rewrite writes, to a file beside the folder, without flushing it to disk: the
// copying alone.
double copy_every_message(const orv::FolderState& folder, const std::string& to) {
  using namespace orv;
  auto t = Clock::now();
  auto out = platform::DosFile::create_exclusive(to, true);
  if (!out) return -1;
  {
    FolderCopy copy(*folder.mail_file, *out, "\r\n");
    for (int i = 1; i <= folder.message_count; ++i) {
      copy.put("\x01\x01\r\n");
      copy.copy(*folder.message(i), "", false, false, true);
      copy.put("\x01\x01\r\n");
    }
    copy.finish();
  }
  out->close();
  return seconds_since(t);
}

// Leaves the folder after reading its last message only, and prints what that cost beside
// the floor: the changed tail written and flushed by dd.
void leave_after_reading_the_last(orv::Reader& reader, const std::string& folder) {
  using namespace orv;
  newmbox(reader, folder, false);
  int64_t size = reader.folder.mailfile_size;
  MessageHeader& last = *reader.folder.message(reader.folder.message_count);
  int64_t tail_offset = last.offset;
  last.status &= uint16_t(~(NEW | UNREAD));
  last.status_changed = 1;  // as the pager marks a message it shows
  auto t = Clock::now();
  int left = leave_folder(reader, false, true, false);
  double leave_s = seconds_since(t);
  platform::FileStat st;
  int64_t after = platform::stat_file(folder, st) ? int64_t(st.size) : -1;
  std::printf("folder %s: %d messages, %lld bytes\n", folder.c_str(), reader.folder.message_count,
              static_cast<long long>(size));
  row(("leave, last message read (result " + std::to_string(left) + ")").c_str(), leave_s,
      self_peak_kb(), nullptr, 0, 0);
  std::printf("  the first %lld bytes stayed as they were; %lld bytes written from there\n",
              static_cast<long long>(tail_offset), static_cast<long long>(after - tail_offset));
  // The floor: those bytes written and flushed (dd conv=fsync), from a file of their own.
  std::string tail = folder + ".tail";
  {
    auto in = platform::DosFile::open(folder, "rb");
    auto out = platform::DosFile::open(tail, "wb");
    std::string bytes(size_t(after - tail_offset), '\0');
    in->read_at(bytes.data(), bytes.size(), tail_offset);
    out->write(bytes);
    out->close();
  }
  double dd_s = 0;
  long dd_kb = 0;
  run_tool({"dd", "if=" + tail, "of=" + tail + ".dd", "bs=1M", "conv=fsync"}, dd_s, dd_kb);
  std::remove(tail.c_str());
  std::remove((tail + ".dd").c_str());
  row("  dd conv=fsync of the changed tail", dd_s, dd_kb, nullptr, 0, 0);
  std::printf("  leave / dd %.2f\n", dd_s > 0 ? leave_s / dd_s : 0.0);
  std::printf("after leaving: %s\n\n", reader.screen.error_text.c_str());
  reader.folder.mail_file.reset();
  reader.folder = FolderState{};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: bench_reader_ops FOLDER WORD\n");
    return 2;
  }
  using namespace orv;
  std::string folder = argv[1], word = argv[2];
  std::string dir = folder.substr(0, folder.find_last_of('/'));
  Reader reader;
  reader.environment = Environment::of(nullptr);  // the one it was started with
  reader.paths.user_name = "bench";
  reader.paths.home_dir = dir;
  reader.paths.mail_home = dir + "/nowhere";
  reader.paths.incoming_mailbox = dir + "/incoming";
  reader.options.tmpdir.expanded = dir + "/";
  reader.options.sortby = SORT_MAILBOX;
  reader.options.alwaysdelete = 1;
  ReaderFrontEnd front;  // the index sorted as the reader sorts it
  reader.front = &front;

  leave_after_reading_the_last(reader, folder);

  // The tools run first, while this process is still small: a started program's peak memory
  // counts what it shared with this one before it began.
  double grep_s = 0, cp_s = 0, dd_s = 0;
  long grep_kb = 0, cp_kb = 0, dd_kb = 0;
  run_tool({"grep", "-F", "-i", "-c", word, folder}, grep_s, grep_kb);
  run_tool({"cp", folder, folder + ".cp"}, cp_s, cp_kb);
  std::remove((folder + ".cp").c_str());
  // The floor of a rewrite: the same bytes copied and flushed to disk (dd conv=fsync).
  run_tool({"dd", "if=" + folder, "of=" + folder + ".dd", "bs=1M", "conv=fsync"}, dd_s, dd_kb);
  std::remove((folder + ".dd").c_str());

  auto t = Clock::now();
  newmbox(reader, folder, false);
  double read_s = seconds_since(t);
  std::printf("folder %s: %d messages, %lld bytes\n", folder.c_str(), reader.folder.message_count,
              static_cast<long long>(reader.folder.mailfile_size));
  row("read the folder (newmbox)", read_s, self_peak_kb(), nullptr, 0, 0);

  const int codes[] = {SORT_SENT,    SORT_RECEIVED, SORT_FROM,   SORT_LINES,
                       SORT_SUBJECT, SORT_STATUS,   SORT_MAILBOX};
  for (int sign : {1, -1}) {
    for (int code : codes) {
      reader.options.sortby = sign * code;
      reader.folder.current = reader.folder.message_count / 2;
      t = Clock::now();
      sort_messages(reader, reader.folder.message_count, false);
      std::string what = "sort by " + sort_name(reader.options.sortby, 1);
      row(what.c_str(), seconds_since(t), self_peak_kb(), nullptr, 0, 0);
    }
  }
  reader.options.sortby = SORT_MAILBOX;
  sort_messages(reader, reader.folder.message_count, false);

  reader.folder.current = 1;
  t = Clock::now();
  bool found = search_text(reader, word);
  double search_s = seconds_since(t);
  std::string what = std::string("'/' '/' search (") + (found ? "found in " : "not found, at ") +
                     std::to_string(reader.folder.current) + ")";
  row(what.c_str(), search_s, self_peak_kb(), "grep -F -i -c", grep_s, grep_kb);
  std::string copy_name = folder + ".copy";
  double copy_s = copy_every_message(reader.folder, copy_name);
  std::remove(copy_name.c_str());
  row("copy every message, not flushed", copy_s, self_peak_kb(), "cp", cp_s, cp_kb);
  reader.folder.message(1)->status |= DELETED;
  t = Clock::now();
  double cpu_before = self_cpu_seconds();
  int left = leave_folder(reader, false, true, false);
  double leave_s = seconds_since(t);
  double leave_cpu = self_cpu_seconds() - cpu_before;
  std::string leave_what = "leave, 1 deleted (result " + std::to_string(left) + ")";
  row(leave_what.c_str(), leave_s, self_peak_kb(), "cp", cp_s, cp_kb);
  platform::FileStat st;
  long long written = platform::stat_file(folder, st) ? static_cast<long long>(st.size) : -1;
  std::printf(
      "  it wrote %lld bytes (CR LF line ends) to a temporary file and over the folder, "
      "flushing both\n",
      written);
  row("  dd bs=1M conv=fsync of the folder", dd_s, dd_kb, nullptr, 0, 0);
  time_row("  floor: that, twice", 2 * dd_s);
  time_row("  goal: 1.5 x cp", 1.5 * cp_s);
  std::printf("  leave / floor %.2f, leave / cp %.2f\n", dd_s > 0 ? leave_s / (2 * dd_s) : 0.0,
              cp_s > 0 ? leave_s / cp_s : 0.0);
  // The kernel's part counts too: the flush writes the pages out in this process, and letting go
  // of the old folder frees its blocks.
  std::printf("leaving used %.3f s of processor time, the kernel's included\n", leave_cpu);
  std::printf("after leaving: %s\n", reader.screen.error_text.c_str());
  return 0;
}
