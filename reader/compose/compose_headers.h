#pragma once
// The header texts of the message being composed (one composition at a time), shared by the
// composer and the header editor.

#include <string>
#include <string_view>

namespace orv {

struct ComposeHeaders {
  std::string to, cc, bcc, subject;
  std::string expanded_to, expanded_cc, expanded_bcc;
  std::string reply_to, in_reply_to, references, expires, action, priority, user_header;
};
extern ComposeHeaders compose_headers;

// A typed address list expanded through the aliases (commas count as blanks); empty for an
// empty list.
std::string expanded_address_list(std::string_view typed);

}  // namespace orv
