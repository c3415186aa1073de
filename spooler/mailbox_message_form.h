#pragma once
// The form a fetched message takes in the local mailbox, whichever protocol fetched it: the
// separator line before it (and after it in a two-control-A mailbox), and a ">" before each
// line a reader would take for a separator. The POP3 and IMAP retrievers both store through it,
// so a message is stored the same bytes either way.

#include <string>
#include <string_view>

namespace orv {

// "From mailer-daemon DATE\n" with the local time now, or "\x01\x01\n" in a two-control-A
// mailbox.
std::string mailbox_separator_line(bool two_control_a);

class MailboxMessageForm {
 public:
  MailboxMessageForm(std::string separator, bool two_control_a)
      : separator_(std::move(separator)), two_control_a_(two_control_a) {}
  // Appends to `out_r` what the mailbox stores for one piece of the message's text: a whole
  // line with its "\n", or a part of a longer line (`starts_line` false for the parts after the
  // first). The separator goes before the first piece.
  void add(std::string_view piece, bool starts_line, std::string& out_r);
  // Appends what ends the message (the second separator of a two-control-A mailbox); nothing for
  // a message without text.
  void end(std::string& out_r) const;
  bool has_text() const { return has_text_; }

 private:
  std::string separator_;
  bool two_control_a_;
  bool has_text_ = false;
};

}  // namespace orv
