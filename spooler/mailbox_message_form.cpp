#include "spooler/mailbox_message_form.h"

#include <ctime>

namespace orv {

namespace {

// A line that a reader would take for a message separator gets a ">" in front, as delivery
// agents do: "From " in a From_ mailbox, two control-A bytes in either kind.
bool looks_like_separator(std::string_view text, bool two_control_a) {
  return text.starts_with("\x01\x01") || (!two_control_a && text.starts_with("From "));
}

}  // namespace

std::string mailbox_separator_line(bool two_control_a) {
  if (two_control_a) return "\x01\x01\n";
  char date[64];
  std::time_t now = std::time(nullptr);
  std::strftime(date, sizeof date, "%a %b %e %H:%M:%S %Y", std::localtime(&now));
  return std::string("From mailer-daemon ") + date + "\n";
}

void MailboxMessageForm::add(std::string_view piece, bool starts_line, std::string& out_r) {
  if (!has_text_) {
    out_r += separator_;
    has_text_ = true;
  }
  if (starts_line && looks_like_separator(piece, two_control_a_)) out_r += '>';
  out_r += piece;
}

void MailboxMessageForm::end(std::string& out_r) const {
  if (has_text_ && two_control_a_) out_r += separator_;
}

}  // namespace orv
