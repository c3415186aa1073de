#pragma once
// What a relay offers in its answer to EHLO (RFC 5321 4.1.1.1): the lines after the first
// each name one extension, its keyword first; "AUTH" lists the mechanisms (RFC 4954), and some
// relays still write it "AUTH=LOGIN PLAIN". Keywords and mechanisms are case-blind.

#include <string>
#include <string_view>
#include <vector>

namespace orv {

struct SmtpCapabilities {
  bool starttls = false;
  bool auth_plain = false;
  bool auth_login = false;
  bool auth_xoauth2 = false;
  bool auth_oauthbearer = false;
};

// `lines`: the reply lines as read ("250-STARTTLS\n"), the greeting line of EHLO first.
SmtpCapabilities smtp_parse_capabilities(const std::vector<std::string>& lines);

}  // namespace orv
