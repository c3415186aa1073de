#pragma once
// The header texts of the message being composed, shared by the composer and the header
// editor. The reader keeps them from one composition to the next: a form reply, which has no
// To dialog, starts from what the last composition left (its Cc, Bcc and the rest).

#include <string>

namespace orv {

struct ComposeHeaders {
  std::string to, cc, bcc, subject;
  std::string expanded_to, expanded_cc, expanded_bcc;
  std::string reply_to, in_reply_to, references, expires, action, priority, user_header;
};

}  // namespace orv
