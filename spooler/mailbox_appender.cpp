#include "spooler/mailbox_appender.h"

#include <algorithm>

#include "platform/fs/dos_fs.h"

namespace orv {

namespace {

constexpr std::string_view two_control_a_line = "\x01\x01\n";

// A line that a reader would take for a message separator gets a ">" in front, as delivery
// agents do: "From " in a From_ mailbox, two control-A bytes in either kind.
bool looks_like_separator(std::string_view text, bool two_control_a) {
  return text.starts_with("\x01\x01") || (!two_control_a && text.starts_with("From "));
}

}  // namespace

MailboxOpen MailboxAppender::open(const std::string& path, std::string separator) {
  close();
  path_ = path;
  separator_ = std::move(separator);
  two_control_a_ = false;
  bool absent = true;
  if (auto existing = platform::DosFile::open(path, "rb")) {
    unsigned char head[2] = {0, 0};
    size_t got = existing->read(head, 2);
    absent = got >= 1 && head[0] == 26;
    two_control_a_ = got == 2 && head[0] == 1 && head[1] == 1;
  }
  const MailboxOpen failed = absent ? MailboxOpen::cannot_create : MailboxOpen::cannot_append;
  if (!lock_.acquire(path_, lock_wait_, true)) return failed;
  auto file = platform::DosFile::open(path, absent ? "w" : "a");
  lock_.release();
  if (!file) return failed;
  return file->close() ? MailboxOpen::ready : failed;
}

bool MailboxAppender::take_lock() {
  if (lock_.held() && file_) return true;
  if (!lock_.acquire(path_, lock_wait_, true)) return false;
  locked_at_ = std::chrono::steady_clock::now();
  // Opened anew under the lock: the reader may have replaced the file since the last hold.
  file_ = platform::DosFile::open(path_, "a");
  if (file_) size_ = file_->size();
  if (!file_ || size_ < 0) {
    close();
    return false;
  }
  last_was_line_feed_ = true;
  if (size_ > 0) {
    auto reader = platform::DosFile::open(path_, "rb");
    char last = 0;
    last_was_line_feed_ = reader && reader->read_at(&last, 1, size_ - 1) == 1 && last == '\n';
  }
  return true;
}

bool MailboxAppender::write(std::string_view bytes) {
  if (!file_ || file_->write(bytes) != bytes.size() || file_->error()) return false;
  size_ += static_cast<int64_t>(bytes.size());
  // Text mode may write each line feed as two bytes.
  if (platform::text_crlf()) size_ += std::count(bytes.begin(), bytes.end(), '\n');
  last_was_line_feed_ = bytes.back() == '\n';
  return true;
}

bool MailboxAppender::begin_message() {
  wrote_text_ = false;
  if (!take_lock()) return false;
  size_before_ = size_;
  // A last line without its line feed would run into the separator and swallow the message.
  return last_was_line_feed_ || write("\n");
}

bool MailboxAppender::write_text(std::string_view piece, bool starts_line) {
  if (piece.empty()) return true;
  if (!wrote_text_) {
    wrote_text_ = true;
    if (!write(two_control_a_ ? two_control_a_line : std::string_view(separator_))) return false;
  }
  if (starts_line && looks_like_separator(piece, two_control_a_) && !write(">")) return false;
  return write(piece);
}

bool MailboxAppender::end_message() {
  if (!file_) return false;
  if ((wrote_text_ && two_control_a_ && !write(two_control_a_line)) || !file_->flush()) {
    abandon_message();
    return false;
  }
  return true;
}

void MailboxAppender::yield_lock_if_due() {
  if (lock_.held() && std::chrono::steady_clock::now() - locked_at_ >= lock_hold_) close();
}

void MailboxAppender::abandon_message() {
  if (file_) {
    // What is still buffered belongs to the message being dropped.
    file_->truncate(size_before_);
    file_.reset();
    platform::truncate_file(path_, static_cast<uint64_t>(size_before_));
    size_ = size_before_;
  }
  lock_.release();
}

bool MailboxAppender::sync() {
  if (file_) return file_->sync();
  auto file = platform::DosFile::open(path_, "a");
  return file && file->sync() && file->close();
}

void MailboxAppender::close() {
  if (file_) file_->close();
  file_.reset();
  lock_.release();
}

}  // namespace orv
