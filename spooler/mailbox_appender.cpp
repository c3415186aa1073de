#include "spooler/mailbox_appender.h"

#include <cerrno>

#include "platform/fs/dos_fs.h"

namespace orv {

bool MailboxAppender::lock() { return lock_.acquire(path_, lock_wait_, true); }

MailboxOpen MailboxAppender::open(const std::string& path) {
  path_ = path;
  two_control_a_ = false;
  bool absent = true;
  if (auto existing = platform::DosFile::open(path, "rb")) {
    unsigned char head[2] = {0, 0};
    size_t got = existing->read(head, 2);
    absent = got >= 1 && head[0] == 26;
    two_control_a_ = got == 2 && head[0] == 1 && head[1] == 1;
  }
  const MailboxOpen failed = absent ? MailboxOpen::cannot_create : MailboxOpen::cannot_append;
  if (!lock()) return failed;
  auto file = platform::DosFile::open(path, absent ? "w" : "a", platform::private_file_mode);
  lock_.release();
  if (!file) return failed;
  return file->close() ? MailboxOpen::ready : failed;
}

bool MailboxAppender::begin_message() {
  if (!lock()) return false;
  // Reopened under the lock: the reader may have replaced the file since the last message.
  file_ = platform::DosFile::open(path_, "a", platform::private_file_mode);
  if (!file_) {
    lock_.release();
    return false;
  }
  size_before_ = file_->size();
  if (size_before_ < 0) return false;
  // A last line without its line feed would run into the separator and swallow the message.
  if (size_before_ > 0 && !ends_in_line_feed()) return write("\n");
  return true;
}

bool MailboxAppender::ends_in_line_feed() const {
  auto file = platform::DosFile::open(path_, "rb");
  char last = 0;
  return file && file->read_at(&last, 1, size_before_ - 1) == 1 && last == '\n';
}

bool MailboxAppender::write(std::string_view bytes) {
  return file_ && file_->write(bytes) == bytes.size() && !file_->error();
}

bool MailboxAppender::end_message() {
  if (!file_) return false;
  if (!file_->flush()) {
    abandon_message();
    return false;
  }
  bool closed = file_->close();
  file_.reset();
  if (!closed) {
    platform::truncate_file(path_, static_cast<uint64_t>(size_before_));
    lock_.release();
    return false;
  }
  lock_.release();
  return true;
}

void MailboxAppender::abandon_message() {
  if (file_) {
    // What is still buffered belongs to the message being dropped.
    file_->truncate(size_before_);
    file_.reset();
    platform::truncate_file(path_, static_cast<uint64_t>(size_before_));
  }
  lock_.release();
}

bool MailboxAppender::sync() {
  auto file = platform::DosFile::open(path_, "a", platform::private_file_mode);
  return file && file->sync() && file->close();
}

}  // namespace orv
