/*
 * Builds the OAuth parts of a mail sign-in: a token is fetched with the user's command, then
 * packed with the user name into the mechanism's first message, and a fixed answer serves the
 * server's error challenge.
 */
#include "spooler/sasl_oauth.h"

#include "platform/process/shell_first_line.h"
#include "platform/text/base64.h"
#include "spooler/smtp_auth.h"

namespace orv {

namespace {

// A helper that opens a browser for the user's consent may take its time.
constexpr int token_command_timeout_ms = 120'000;

}  // namespace

const char* oauth_mechanism_name(OAuthMechanism mechanism) {
  return mechanism == OAuthMechanism::xoauth2 ? "XOAUTH2" : "OAUTHBEARER";
}

std::string oauth_initial_response(OAuthMechanism mechanism, std::string_view user,
                                   std::string_view token, std::string_view host, uint16_t port) {
  std::string message;
  if (mechanism == OAuthMechanism::xoauth2) {
    // The literals are split because "\x01auth" would take the "a" as one more hex digit.
    message =
        "user=" + std::string(user) + "\x01" + "auth=Bearer " + std::string(token) + "\x01\x01";
  } else {
    // RFC 7628 3.1: the GS2 header names the user; "=" and "," in it are escaped (RFC 5801).
    std::string name;
    // User "a=b,c" becomes "a=3Db=2Cc", so its comma cannot end the header field.
    for (char c : user) {
      if (c == '=') {
        name += "=3D";
      } else if (c == ',') {
        name += "=2C";
      } else {
        name += c;
      }
    }
    message = "n,a=" + name + ",\x01" + "host=" + std::string(host) + "\x01" +
              "port=" + std::to_string(port) + "\x01" + "auth=Bearer " + std::string(token) +
              "\x01\x01";
  }
  std::string encoded = platform::text::encode_base64(message);
  // Overwrites the plain text holding the token before the string is freed.
  std::fill(message.begin(), message.end(), '\0');
  return encoded;
}

std::string oauth_error_answer(OAuthMechanism mechanism) {
  // For XOAUTH2 the caller is left to send just a line end.
  return mechanism == OAuthMechanism::xoauth2 ? "" : platform::text::encode_base64("\x01");
}

int oauth_fetch_token(const std::string& command, std::string& token_r, std::string& error_r) {
  std::string why;
  if (platform::shell_first_line(command, token_command_timeout_ms, token_r, why) == 1) return 1;
  error_r = "OAuth: the token command failed: " + why;
  return 0;
}

}  // namespace orv
