/*
 * Tells whether a folder was left alone, only grew, or was changed in some other way since a print
 * of it was taken. A print holds the file's identity, a length, and samples from the head and tail
 * of that length.
 */
#include "reader/core/folder_print.h"

#include <algorithm>

#include "platform/fs/dos_file.h"
#include "platform/fs/dos_fs.h"

namespace orv {

namespace {

constexpr int64_t head_bytes = 4096;
constexpr int64_t tail_bytes = 65536;

bool read_range(const platform::DosFile& file, int64_t from, int64_t to, std::string& out_r) {
  out_r.assign(size_t(to - from), '\0');
  // A short read counts as failure, so a sample is never padded with the zeros put there first.
  return file.read_at(out_r.data(), out_r.size(), from) == out_r.size();
}

// The samples of the first `size` bytes of `name`, and which file it is.
bool sample(const std::string& name, int64_t size, FolderPrint& print_r) {
  platform::FileStat st;
  auto file = platform::DosFile::open(name, "rb");
  if (!file || !platform::stat_file(name, st)) return false;
  print_r.device = st.device;
  print_r.inode = st.inode;
  print_r.size = size;
  // With a size of 100000 the head is bytes 0 to 4095 and the tail starts at 34464; up to 65536
  // bytes the tail is the whole folder.
  return read_range(*file, 0, std::min(size, head_bytes), print_r.head) &&
         read_range(*file, std::max<int64_t>(0, size - tail_bytes), size, print_r.tail);
}

}  // namespace

FolderPrint take_folder_print(const std::string& name, int64_t size) {
  FolderPrint print;
  print.size = size;
  print.known = sample(name, size, print);
  return print;
}

FolderChange folder_change_since(const std::string& name, const FolderPrint& print) {
  platform::FileStat st;
  // A file that cannot be examined counts as empty.
  int64_t size = platform::stat_file(name, st) ? int64_t(st.size) : 0;
  if (size < print.size) return FolderChange::changed;
  if (print.known && print.size > 0) {
    FolderPrint now;
    // The old size is sampled again, not the present one, so appended mail does not disturb the
    // tail.
    if (!sample(name, print.size, now) || now.device != print.device || now.inode != print.inode ||
        now.head != print.head || now.tail != print.tail)
      return FolderChange::changed;
  }
  return size == print.size ? FolderChange::unchanged : FolderChange::grown;
}

}  // namespace orv
