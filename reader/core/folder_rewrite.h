#pragma once
// Replacing a folder's contents without ever leaving it half written: the new contents go to
// a temporary file in the folder's own directory, are flushed to disk, and the file is renamed
// over the folder. The mailbox lock is held from the size check to the rename, so that mail a
// spooler appends meanwhile waits and lands in the new file. The temporary file is flushed
// behind its writer as it grows, so that the flush before the rename has little left.
//
// Contract: every bool result is true on success; on failure errno is set where a system call
// failed. The lock is released when the object goes; an uncommitted temporary file is removed.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/fs/dos_file.h"
#include "platform/fs/mailbox_lock.h"
#include "platform/fs/write_behind.h"

namespace orv {

class FolderRewrite {
 public:
  explicit FolderRewrite(std::string folder,
                         std::chrono::milliseconds lock_wait = std::chrono::seconds(10))
      : folder_(std::move(folder)), lock_wait_(lock_wait) {}
  ~FolderRewrite() { abandon(); }
  FolderRewrite(const FolderRewrite&) = delete;
  FolderRewrite& operator=(const FolderRewrite&) = delete;

  // Locks the folder and compares its size with `expected_size` (a missing folder counts as 0):
  // false when it differs, or when another program kept the lock for all of `lock_wait` (it is
  // appending). A folder that cannot be locked at all (missing, not writable) is not waited for.
  bool lock_and_check(int64_t expected_size);
  // Creates the temporary file beside the folder, a binary stream: callers write CR LF line
  // ends themselves. False with errno set.
  bool create_temp();
  // For a folder whose directory takes no new files (a system mail directory): the temporary
  // file is `path` instead, and commit() copies it over the folder. A crash during that copy
  // can leave the folder short, but the complete new contents stay in `path`.
  bool create_temp_elsewhere(const std::string& path);
  platform::DosFile& out() { return *temp_; }
  const std::string& temp_name() const { return temp_name_; }
  // Flushes the temporary file to disk and renames it over the folder (or copies it over the
  // folder, see above); false with errno set. When the flush failed the temporary file is
  // removed and temp_name() is empty; after a failed rename or copy the complete temporary file
  // is still there, closed, for the caller to fall back on, until abandon().
  bool commit();
  void abandon();
  void unlock() { lock_.release(); }

 private:
  std::string folder_;
  std::chrono::milliseconds lock_wait_;
  std::string temp_name_;
  std::unique_ptr<platform::DosFile> temp_;
  // Flushes temp_ while it is written, so that commit() waits less. Declared after temp_, so
  // that it stops before temp_ is closed.
  std::unique_ptr<platform::WriteBehind> write_behind_;
  platform::MailboxLock lock_;
  bool copy_over_ = false;
};

// The temporary file name used for `folder`: in its directory, unique to this process.
std::string rewrite_temp_name(const std::string& folder);

}  // namespace orv
