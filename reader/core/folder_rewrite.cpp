#include "reader/core/folder_rewrite.h"

#include <cerrno>

#include "platform/fs/dos_fs.h"
#include "platform/process/task_list.h"
#include "reader/core/reader_state.h"

namespace orv {

std::string rewrite_temp_name(const std::string& folder) {
  // The process number keeps two readers of one folder off each other's file.
  platform::TaskEntry self;
  int id = platform::TaskFirst(self) ? self.process_id : task_number;
  return folder + ".snd" + std::to_string(id);
}

bool FolderRewrite::lock_and_check(int64_t expected_size) {
  if (!lock_.acquire(folder_, lock_wait_) && errno == EAGAIN) return false;
  platform::FileStat st;
  int64_t size = platform::stat_file(folder_, st) ? int64_t(st.size) : 0;
  return size == expected_size;
}

bool FolderRewrite::create_temp() {
  temp_name_ = rewrite_temp_name(folder_);
  temp_ = platform::DosFile::create_exclusive(temp_name_, true);
  if (!temp_ && errno == EEXIST) {
    // Left by an earlier process of this number that was stopped while rewriting; the folder
    // itself is whole.
    platform::remove_file(temp_name_);
    temp_ = platform::DosFile::create_exclusive(temp_name_, true);
  }
  if (temp_) write_behind_ = std::make_unique<platform::WriteBehind>(temp_->fd());
  return temp_ != nullptr;
}

bool FolderRewrite::create_temp_elsewhere(const std::string& path) {
  temp_name_ = path;
  platform::remove_file(path);
  temp_ = platform::DosFile::create_exclusive(temp_name_, true);
  copy_over_ = temp_ != nullptr;
  if (temp_) write_behind_ = std::make_unique<platform::WriteBehind>(temp_->fd());
  return copy_over_;
}

namespace {

// Copies `from` over `to` in place and flushes it to disk.
bool copy_over(const std::string& from, const std::string& to) {
  auto in = platform::DosFile::open(from, "rb");
  auto out = platform::DosFile::open(to, "wb");
  if (!in || !out) return false;
  char buffer[1 << 16];
  for (;;) {
    size_t got = in->read(buffer, sizeof buffer);
    if (got == 0) break;
    if (out->write(buffer, got) != got) return false;
  }
  if (in->error()) return false;
  bool synced = out->sync();
  return out->close() && synced;
}

}  // namespace

bool FolderRewrite::commit() {
  int behind_error = write_behind_ && !write_behind_->finish() ? write_behind_->error() : 0;
  write_behind_.reset();
  bool written = temp_->sync();
  int err = errno;
  bool closed = temp_->close();
  if (written && !closed) err = errno;
  if (behind_error != 0) {
    written = false;
    err = behind_error;
  }
  if (!written || !closed) {
    // The new contents are not whole on disk: nothing to fall back on, the folder is as it was.
    temp_.reset();
    platform::remove_file(temp_name_);
    temp_name_.clear();
    errno = err;
    return false;
  }
  temp_.reset();
  if (copy_over_) {
    if (!copy_over(temp_name_, folder_)) return false;
    platform::remove_file(temp_name_);
  } else if (!platform::rename_file(temp_name_, folder_)) {
    return false;
  }
  temp_name_.clear();
  return true;
}

void FolderRewrite::abandon() {
  write_behind_.reset();
  temp_.reset();
  if (!temp_name_.empty()) platform::remove_file(temp_name_);
  temp_name_.clear();
}

}  // namespace orv
