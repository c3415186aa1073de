#pragma once
// What the spooler's protocol code reports to: the window's message list, its error state and
// its progress display. The window implements it; the pop3 command prints; tests record.

#include <string>
#include <string_view>

namespace orv {

class MessageList {
 public:
  virtual ~MessageList() = default;
  // Adds each "\n"-separated line of `text` as an entry (the last part too).
  virtual void message(std::string_view text) = 0;
  // Adds the text and sets the error state.
  virtual void error_report(std::string_view text) = 0;
  virtual void progress(int step, int steps) = 0;
  virtual void clear_progress() = 0;
};

// Discards everything.
class NullMessageList : public MessageList {
 public:
  void message(std::string_view) override {}
  void error_report(std::string_view) override {}
  void progress(int, int) override {}
  void clear_progress() override {}
};

// printf into a string, cut to the 1024-byte buffer the message list formats into.
std::string message_printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace orv
