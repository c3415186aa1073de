#pragma once
// Appends fetched messages to the local mailbox, one message at a time under the mailbox lock,
// and cuts the file back to its size before a message that could not be stored whole.
//
// open() says whether the mailbox is ready (below). The message calls return false on a write
// failure.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/fs/dos_file.h"
#include "platform/fs/mailbox_lock.h"

namespace orv {

enum class MailboxOpen {
  ready = 1,
  cannot_append = 0,   // an existing mailbox
  cannot_create = -1,  // a new one
};

class MailboxAppender {
 public:
  // Looks at the mailbox once: a file beginning with two bytes of code 1 is in the
  // two-control-A format; a file beginning with the end-of-file mark counts as absent and is
  // replaced by a new one.
  MailboxOpen open(const std::string& path);
  bool two_control_a() const { return two_control_a_; }
  // How long to wait for the lock. The reader holds it only while it copies or rewrites the
  // mailbox.
  void set_lock_wait(std::chrono::milliseconds wait) { lock_wait_ = wait; }

  // Takes the lock and notes the size the mailbox has before this message; a mailbox whose last
  // line has no line feed gets one first.
  bool begin_message();
  bool write(std::string_view bytes);
  // Writes out, lets go of the lock. False (and the message cut away) when writing failed.
  bool end_message();
  // Cuts the mailbox back to its size before this message and lets go of the lock.
  void abandon_message();
  // Makes everything stored so far durable; called before the server forgets the messages.
  bool sync();

 private:
  bool lock();
  bool ends_in_line_feed() const;
  std::string path_;
  bool two_control_a_ = false;
  std::unique_ptr<platform::DosFile> file_;
  platform::MailboxLock lock_;
  int64_t size_before_ = 0;
  std::chrono::milliseconds lock_wait_ = std::chrono::seconds(60);
};

}  // namespace orv
