/*
 * Builds the AUTH PLAIN line; the leading NUL leaves the authorization identity of RFC 4616 empty.
 */
#include "spooler/smtp_auth.h"

#include "platform/text/base64.h"

namespace orv {

std::string smtp_auth_plain_command(std::string_view user, std::string_view password) {
  std::string message;
  message += '\0';
  message += user;
  message += '\0';
  message += password;
  return "AUTH PLAIN " + platform::text::encode_base64(message);
}

}  // namespace orv
