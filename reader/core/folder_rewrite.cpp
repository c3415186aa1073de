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
  lock_.acquire(folder_, std::chrono::seconds(10));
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
  return temp_ != nullptr;
}

bool FolderRewrite::commit() {
  bool written = temp_->sync();
  int err = errno;
  bool closed = temp_->close();
  if (!written || !closed) {
    errno = written ? errno : err;
    temp_.reset();
    return false;
  }
  temp_.reset();
  if (!platform::rename_file(temp_name_, folder_)) return false;
  temp_name_.clear();
  return true;
}

void FolderRewrite::abandon() {
  temp_.reset();
  if (!temp_name_.empty()) platform::remove_file(temp_name_);
  temp_name_.clear();
}

}  // namespace orv
