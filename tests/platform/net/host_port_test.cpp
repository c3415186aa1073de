/*
 * Feeds split_host_port a table of texts, with 25 as the port to use when the text names none, and
 * checks the result, the host and the port. Brackets are stripped from an IPv6 address, and a port
 * must be all digits and lie in 1 to 65535.
 */
#include "platform/net/host_port.h"

#include <gtest/gtest.h>

namespace {

// On a failing row name and port are not compared; the loop checks its own starting values
// instead.
struct Row {
  const char* host;
  bool ok;
  const char* name;
  int port;
};

TEST(HostPortTest, SplitsAPortOffTheHostName) {
  const Row rows[] = {
      {"mail.example.org", true, "mail.example.org", 25},
      {"mail.example.org:2525", true, "mail.example.org", 2525},
      {"127.0.0.1", true, "127.0.0.1", 25},
      {"127.0.0.1:1100", true, "127.0.0.1", 1100},
      {"localhost:1", true, "localhost", 1},
      {"localhost:65535", true, "localhost", 65535},
      {"[::1]:2525", true, "::1", 2525},
      {"[::1]", true, "::1", 25},
      {"::1", true, "::1", 25},  // a bare IPv6 address has no port
      {"fe80::1:25", true, "fe80::1:25", 25},
      {"localhost:0", false, "", 0},
      {"localhost:65536", false, "", 0},
      {"localhost:", false, "", 0},
      {"localhost:25x", false, "", 0},
      {"localhost:-1", false, "", 0},
      {"localhost:0000025", true, "localhost", 25},
      {"localhost:99999999999", false, "", 0},
      {":25", false, "", 0},
      {"", false, "", 0},
      {"[::1", false, "", 0},
      {"[::1]x", false, "", 0},
      {"[]:25", false, "", 0},
  };
  for (const Row& row : rows) {
    // These values show that a refused text leaves both outputs alone: "localhost:65536" must
    // still give "untouched" and -1.
    std::string name = "untouched";
    int port = -1;
    EXPECT_EQ(platform::split_host_port(row.host, 25, name, port), row.ok) << row.host;
    if (row.ok) {
      EXPECT_EQ(name, row.name) << row.host;
      EXPECT_EQ(port, row.port) << row.host;
    } else {
      EXPECT_EQ(name, "untouched") << row.host;
      EXPECT_EQ(port, -1) << row.host;
    }
  }
}

}  // namespace
