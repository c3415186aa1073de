#pragma once
// Stores fetched messages in the local mailbox, for every retriever: the separator line before
// each message (and after it in the two-control-A format), ">" before a text line that a reader
// would take for a separator, the mailbox lock, and cutting the file back to its size before a
// message that could not be stored whole (a full disk).
//
// The lock is taken for the first message and kept while messages follow one another, so a
// session does not lock and unlock for each; it is let go after a message once it has been held
// for `lock_hold`, so that the reader, which waits for it, is kept waiting only that long.
//
// open() says whether the mailbox is ready (below). The message calls return false on a write
// failure, or when the lock could not be had.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/fs/dos_file.h"
#include "platform/fs/mailbox_lock.h"
#include "spooler/mailbox_message_form.h"

namespace orv {

enum class MailboxOpen {
  ready = 1,
  cannot_append = 0,   // an existing mailbox
  cannot_create = -1,  // a new one
};

class MailboxAppender {
 public:
  ~MailboxAppender() { close(); }

  // Looks at the mailbox once: a file beginning with two bytes of code 1 is in the
  // two-control-A format; a file beginning with the end-of-file mark counts as absent and is
  // replaced by a new one. `separator` is the line before each message in a From_ mailbox
  // (mailbox_separator_line(false): "From mailer-daemon DATE\n").
  MailboxOpen open(const std::string& path, std::string separator);
  bool two_control_a() const { return two_control_a_; }
  // How long to wait for the lock. The reader holds it only while it copies or rewrites the
  // mailbox.
  void set_lock_wait(std::chrono::milliseconds wait) { lock_wait_ = wait; }
  void set_lock_hold(std::chrono::milliseconds hold) { lock_hold_ = hold; }

  // Starts a message: takes the lock unless it is held, notes the size the mailbox has before
  // this message; a mailbox whose last line has no line feed gets one first. With `hold`, the
  // message is kept in memory until end_held_message().
  bool begin_message(bool hold = false);
  // A piece of the message text: a whole line with its "\n", or a part of a longer line
  // (`starts_line` false for the parts after the first). The separator goes before the first.
  bool write_text(std::string_view piece, bool starts_line);
  // The whole message in its stored form, made by the caller with message_form() (which must
  // know its size before it writes it), instead of write_text.
  MailboxMessageForm message_form() const;
  bool write_stored(std::string_view stored);
  // Ends the message and writes it out to the system (it survives this program being killed).
  // False, and the message cut away, when writing failed. The lock stays held.
  bool end_message();
  // Ends a held message: when the mailbox already ends with it (a run was killed after writing
  // it and before noting so), nothing is written; when it ends with a first part of it (killed
  // while writing it), that part is replaced by the whole; else as end_message().
  enum class Held { written, already_there, failed };
  Held end_held_message();
  // Lets go of the lock once it has been held for `lock_hold`; between messages.
  void yield_lock_if_due();
  // Cuts the mailbox back to its size before this message and lets go of the lock.
  void abandon_message();
  // Makes everything stored so far durable; called before the server forgets the messages.
  bool sync();
  // Lets go of the lock and the file.
  void close();

 private:
  bool take_lock();
  bool write(std::string_view bytes);
  enum class Tail { absent, whole, partial };
  Tail tail_of(const std::string& message, int64_t& start_r);
  std::string path_;
  std::string separator_;
  bool two_control_a_ = false;
  std::unique_ptr<platform::DosFile> file_;
  platform::MailboxLock lock_;
  std::chrono::steady_clock::time_point locked_at_;
  int64_t size_ = 0;  // of the file, with what this object wrote
  int64_t size_before_ = 0;
  bool last_was_line_feed_ = true;
  MailboxMessageForm form_{std::string(), false};
  bool holding_ = false;
  std::string held_;
  std::chrono::milliseconds lock_wait_ = std::chrono::seconds(60);
  std::chrono::milliseconds lock_hold_ = std::chrono::milliseconds(500);
};

}  // namespace orv
