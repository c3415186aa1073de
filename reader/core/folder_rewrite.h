#pragma once
// Rewriting a folder in place, so that it stays the same file (inode, mode, owner, links) and a
// delivery agent that opened it before and waits for its lock appends to the folder, not to a
// file that is gone. The new contents from `keep` on (the bytes before it stay as they are) go
// to a temporary file in the folder's directory, which is flushed to disk and then given the
// name `<folder>.snd`; still under the mailbox lock that file is copied over the folder at
// `keep`, the folder is cut to its new length and flushed, and the file is removed. A program
// stopped after the naming leaves `<folder>.snd`, from which the next start finishes the copy
// (finish_interrupted_rewrite), keeping what was appended to the folder meanwhile.
//
// The temporary file starts with one line, "ORV-REWRITE <keep> <old size> <print>": where its
// contents go, how long the folder was, and for a folder that shrinks a fingerprint of the
// bytes past its new end (16 hex digits), so that a later start can tell a folder already cut
// to its new length from one not yet cut, and so where mail appended after a stop begins. A
// rewrite that moves messages to another folder adds "<new length> <size of that folder
// before> <its name>", and its temporary file holds the moved messages after the new contents.
//
// Contract: every bool result is true on success; on failure errno is set where a system call
// failed. The lock is released when the object goes; a temporary file not yet named
// `<folder>.snd` is removed then.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/fs/dos_file.h"
#include "platform/fs/mailbox_lock.h"
#include "platform/fs/write_behind.h"
#include "reader/core/folder_print.h"

namespace orv {

class FolderRewrite {
 public:
  // `task` names the temporary file when the process has no id of its own.
  FolderRewrite(std::string folder, int task,
                std::chrono::milliseconds lock_wait = std::chrono::seconds(10))
      : folder_(std::move(folder)), task_number_(task), lock_wait_(lock_wait) {}
  ~FolderRewrite() { abandon(); }
  FolderRewrite(const FolderRewrite&) = delete;
  FolderRewrite& operator=(const FolderRewrite&) = delete;

  enum class Check { unchanged, grown, changed, locked };
  // Locks the folder and compares it with what was read (`print`; a missing folder counts as
  // empty): `grown` when mail was appended, `changed` when another program changed it
  // otherwise, `locked` when another program kept the lock for all of `lock_wait`. A folder
  // that cannot be locked at all (missing, not writable) is not waited for.
  Check lock_and_check(const FolderPrint& print);
  // The same with only the size known.
  bool lock_and_check(int64_t expected_size);

  // Creates the temporary file beside the folder for the contents from `keep` on, a binary
  // stream: callers write the line ends they want. False with errno set.
  //
  // With `move_to`, the rewrite also moves messages to that folder, as one step that a later
  // start finishes exactly once: after the folder's new contents the caller calls
  // start_moved() and writes the messages to append to `move_to`, in its form. commit() then
  // appends them to it (locked) before the folder is rewritten; a name holding a line feed
  // cannot be recorded (EINVAL).
  bool create_temp(int64_t keep = 0, const std::string& move_to = "");
  // For a folder whose directory takes no new files (a system mail directory): the temporary
  // file is named `path` once whole (rewrite_temp_name_in), instead of `<folder>.snd`.
  bool create_temp_elsewhere(const std::string& path, int64_t keep = 0,
                             const std::string& move_to = "");
  // What is written from now on is moved to `move_to`; false when a write failed.
  bool start_moved() {
    if (!temp_->flush()) return false;
    kept_length_ = temp_->size() - contents_offset_;
    return true;
  }
  platform::DosFile& out() { return *temp_; }
  const std::string& temp_name() const { return temp_name_; }
  // Where the new contents start in the temporary file (after its first line).
  int64_t temp_contents_offset() const { return contents_offset_; }
  // Where they end: -1 for the end of the file, before the moved messages when moving.
  int64_t temp_contents_end() const { return moving() ? contents_offset_ + kept_length_ : -1; }
  int64_t keep() const { return keep_; }

  // Flushes the temporary file, names it and copies it over the folder; false with errno set.
  // When the flush failed the temporary file is removed and temp_name() is empty: the folder
  // is as it was. When the folder could not be written at all, the temporary file is still
  // there, whole, for the caller to fall back on, until abandon(); folder_damaged() is false.
  // When the copy failed on the way, folder_damaged() is true and the temporary file stays as
  // `<folder>.snd` for the next start (abandon() leaves it).
  bool commit();
  bool folder_damaged() const { return damaged_; }
  void abandon();
  void unlock() { lock_.release(); }

 private:
  std::string folder_;
  int task_number_;
  std::chrono::milliseconds lock_wait_;
  std::string temp_name_;
  std::string whole_name_;  // what temp_name_ becomes once its contents are whole on disk
  std::unique_ptr<platform::DosFile> temp_;
  // Flushes temp_ while it is written, so that commit() waits less. Declared after temp_, so
  // that it stops before temp_ is closed.
  std::unique_ptr<platform::WriteBehind> write_behind_;
  platform::MailboxLock lock_;
  int64_t keep_ = 0;
  bool moving() const { return !move_to_.empty(); }

  int64_t contents_offset_ = 0;
  // Where the header's fields filled in by commit() are.
  struct Fields {
    int64_t tail_print = 0, kept_length = 0, moved_to_size = 0, contents = 0;
  } fields_;
  std::string move_to_;
  int64_t kept_length_ = 0;  // of the folder's new contents, when moving
  bool named_ = false;       // the temporary file has its whole name
  bool damaged_ = false;
};

// The name of the temporary file of `folder` once its contents are whole on disk.
std::string rewrite_temp_name(const std::string& folder);
// The same for a temporary file in the directory `dir` (which ends in a separator), for a
// folder whose own directory takes no new files.
std::string rewrite_temp_name_in(const std::string& dir, const std::string& folder);

enum class Recovery { none, finished, failed };
// Finishes a rewrite of `folder` that a program was stopped in (see above), from
// `<folder>.snd` or else from `elsewhere` (rewrite_temp_name_in), and removes the temporary
// files such a program left beside the folder; `none` when there was nothing to finish.
// `temp_r` gets the name of the file finished from (or that could not be).
Recovery finish_interrupted_rewrite(const std::string& folder, const std::string& elsewhere = "",
                                    std::string* temp_r = nullptr);

}  // namespace orv
