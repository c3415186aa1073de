#include "spooler/mailbox_appender.h"

#include <algorithm>

#include "platform/fs/dos_fs.h"

namespace orv {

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
  auto file = platform::DosFile::open(path, absent ? "w" : "a", platform::private_file_mode);
  lock_.release();
  if (!file) return failed;
  return file->close() ? MailboxOpen::ready : failed;
}

bool MailboxAppender::take_lock() {
  if (lock_.held() && file_) return true;
  if (!lock_.acquire(path_, lock_wait_, true)) return false;
  locked_at_ = std::chrono::steady_clock::now();
  // Opened anew under the lock: the reader may have replaced the file since the last hold.
  file_ = platform::DosFile::open(path_, "a", platform::private_file_mode);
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
  if (holding_) {
    held_.append(bytes);
    return true;
  }
  if (!file_ || file_->write(bytes) != bytes.size() || file_->error()) return false;
  size_ += static_cast<int64_t>(bytes.size());
  // Text mode may write each line feed as two bytes.
  if (platform::text_crlf()) size_ += std::count(bytes.begin(), bytes.end(), '\n');
  last_was_line_feed_ = bytes.back() == '\n';
  return true;
}

MailboxMessageForm MailboxAppender::message_form() const {
  return MailboxMessageForm(two_control_a_ ? mailbox_separator_line(true) : separator_,
                            two_control_a_);
}

bool MailboxAppender::begin_message(bool hold) {
  form_ = message_form();
  holding_ = hold;
  held_.clear();
  if (hold) return true;
  if (!take_lock()) return false;
  size_before_ = size_;
  // A last line without its line feed would run into the separator and swallow the message.
  return last_was_line_feed_ || write("\n");
}

bool MailboxAppender::write_text(std::string_view piece, bool starts_line) {
  if (piece.empty()) return true;
  std::string stored;
  form_.add(piece, starts_line, stored);
  return write(stored);
}

bool MailboxAppender::write_stored(std::string_view stored) {
  form_ = MailboxMessageForm(std::string(), two_control_a_);  // the caller made the whole form
  return stored.empty() || write(stored);
}

bool MailboxAppender::end_message() {
  if (!file_) return false;
  std::string trailer;
  form_.end(trailer);
  if ((!trailer.empty() && !write(trailer)) || !file_->flush()) {
    abandon_message();
    return false;
  }
  return true;
}

// Where the end of the mailbox stands with `message` (as held: separator line and text): the
// whole of it there, or a first part only (a run killed in the middle of writing it), starting
// at `start_r`, behind a separator line of ours. The date of a From_ line is not compared.
MailboxAppender::Tail MailboxAppender::tail_of(const std::string& message, int64_t& start_r) {
  std::string held = message;
  if (platform::text_crlf()) {
    std::string crlf;
    for (char c : held) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    held = std::move(crlf);
  }
  const std::string two_control_a_line = mailbox_separator_line(true);
  const std::string_view opening =
      two_control_a_ ? std::string_view(two_control_a_line) : "From mailer-daemon ";
  // What follows the start of the separator line: the whole for two control-A bytes (fixed),
  // the text after the line for From_ (its date differs).
  const std::string body = two_control_a_ ? held : held.substr(held.find('\n') + 1);
  const int64_t from = std::max<int64_t>(0, size_ - static_cast<int64_t>(held.size()) - 512);
  auto reader = platform::DosFile::open(path_, "rb");
  if (!reader) return Tail::absent;
  std::string window(static_cast<size_t>(size_ - from), '\0');
  if (reader->read_at(window.data(), window.size(), from) != window.size()) return Tail::absent;
  // The earliest line that can start it: a trailer of two control-A bytes looks like an opening.
  size_t line = 0;
  if (from != 0) {
    line = window.find('\n');
    if (line == std::string::npos) return Tail::absent;
    ++line;
  }
  while (line < window.size()) {
    std::string_view here = std::string_view(window).substr(line);
    size_t line_end = window.find('\n', line);
    if (here.starts_with(opening) && line_end != std::string::npos) {
      std::string_view tail = std::string_view(window).substr(two_control_a_ ? line : line_end + 1);
      if (tail == body || (tail.size() < body.size() && std::string_view(body).starts_with(tail))) {
        start_r = from + static_cast<int64_t>(line);
        return tail == body ? Tail::whole : Tail::partial;
      }
    }
    if (line_end == std::string::npos) {
      // Cut inside the separator line itself.
      const std::string_view first(held.data(), held.find('\n') + 1);
      if (!here.empty() && (here.starts_with(opening) || first.starts_with(here))) {
        start_r = from + static_cast<int64_t>(line);
        return Tail::partial;
      }
      break;
    }
    line = line_end + 1;
  }
  return Tail::absent;
}

MailboxAppender::Held MailboxAppender::end_held_message() {
  holding_ = false;
  std::string text = std::move(held_);
  held_.clear();
  form_.end(text);
  if (!take_lock()) return Held::failed;
  int64_t start = 0;
  const Tail tail = text.empty() ? Tail::absent : tail_of(text, start);
  if (tail == Tail::whole) return Held::already_there;
  if (tail == Tail::partial) {
    // The first part a killed run left: replaced by the whole.
    if (!file_->truncate(start)) return Held::failed;
    size_ = start;
    last_was_line_feed_ = true;
  }
  size_before_ = size_;
  if ((!last_was_line_feed_ && !write("\n")) || (!text.empty() && !write(text)) ||
      !file_->flush()) {
    abandon_message();
    return Held::failed;
  }
  return Held::written;
}

void MailboxAppender::yield_lock_if_due() {
  if (lock_.held() && std::chrono::steady_clock::now() - locked_at_ >= lock_hold_) close();
}

void MailboxAppender::abandon_message() {
  if (holding_) {
    // Nothing of it reached the file.
    holding_ = false;
    held_.clear();
    return;
  }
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
  auto file = platform::DosFile::open(path_, "a", platform::private_file_mode);
  return file && file->sync() && file->close();
}

void MailboxAppender::close() {
  if (file_) file_->close();
  file_.reset();
  lock_.release();
}

}  // namespace orv
