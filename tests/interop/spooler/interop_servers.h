#pragma once
// The real servers the test script started (scripts/servers), as the tests see them.

#include <string>
#include <vector>

namespace orv {

struct InteropServers {
  std::string pop3;  // host:port
  std::string pop3_password;
  std::string pop3_homes;
  std::string smtp;  // host:port
  std::string smtp_out;
};

// False when the settings are missing (the caller skips, or fails under CI=true).
bool interop_servers(InteropServers& servers_r);

#define ORV_REQUIRE_SERVERS(servers)                                                       \
  do {                                                                                     \
    if (!interop_servers(servers)) {                                                       \
      if (::orv_test::running_in_ci()) FAIL() << "test servers missing in CI";             \
      GTEST_SKIP() << "no test servers: run under scripts/test, or scripts/servers start"; \
    }                                                                                      \
  } while (0)

// Puts messages into the maildrop of `user`, one file each, as delivered mail.
void fill_maildrop(const InteropServers& servers, const std::string& user,
                   const std::vector<std::string>& messages);
// How many messages the maildrop of `user` still holds.
int maildrop_count(const InteropServers& servers, const std::string& user);

struct ReceivedMessage {
  std::string data;      // the bytes of DATA as the server received them
  std::string envelope;  // its JSON: mail_from, rcpt_tos, helo
};
// The messages received so far whose envelope mentions `marker`.
std::vector<ReceivedMessage> received_messages(const InteropServers& servers,
                                               const std::string& marker);

}  // namespace orv
