#pragma once
// The client's lines of SMTP AUTH (RFC 4954) for the mechanisms PLAIN (RFC 4616) and LOGIN:
// base64 of the texts, without line ends. They hold the password: write them with
// NetConnection::write_secret only.

#include <string>
#include <string_view>

namespace orv {

// "AUTH PLAIN " and base64 of NUL user NUL password.
std::string smtp_auth_plain_command(std::string_view user, std::string_view password);

}  // namespace orv
