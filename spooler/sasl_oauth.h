#pragma once
// OAuth 2.0 sign-in to a mail server: the access token from the command the user names
// (OAuthTokenCommand, run through /bin/sh, its first line the token), and the client's first
// message of the SASL mechanisms XOAUTH2 (Google's and Microsoft's) and OAUTHBEARER (RFC 7628),
// base64 for AUTH and AUTHENTICATE. The token is held in memory only: never written to the
// message list, a command line or a file; send what holds it with NetConnection::write_secret.

#include <cstdint>
#include <string>
#include <string_view>

namespace orv {

enum class OAuthMechanism { xoauth2, oauthbearer };

const char* oauth_mechanism_name(OAuthMechanism mechanism);  // "XOAUTH2", "OAUTHBEARER"

// base64 of the client's first message.
std::string oauth_initial_response(OAuthMechanism mechanism, std::string_view user,
                                   std::string_view token, std::string_view host, uint16_t port);
// What the client answers to the server's error challenge, so that the server ends the
// exchange with its refusal: nothing for XOAUTH2, base64 of 0x01 for OAUTHBEARER.
std::string oauth_error_answer(OAuthMechanism mechanism);

// Runs the token command. 1 with the token; 0 with `error_r` ("OAuth: the token command failed:
// it ended with status 2"), which never holds the token.
int oauth_fetch_token(const std::string& command, std::string& token_r, std::string& error_r);

}  // namespace orv
