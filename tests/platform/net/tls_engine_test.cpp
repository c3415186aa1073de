// The TLS engine on its own, without a peer: what it says first, and how it fails. The
// handshakes with real servers are in tests/interop/spooler.
#include "platform/net/tls_engine.h"

#include <gtest/gtest.h>

namespace {

using platform::TlsEngine;
using platform::TlsStep;

TEST(TlsEngine, StartsWithAClientHelloAndWaitsForTheServer) {
  for (const char* host : {"mail.example.org", "127.0.0.1", "::1"}) {
    SCOPED_TRACE(host);
    TlsEngine tls;
    ASSERT_TRUE(tls.start(host, "")) << tls.error();
    EXPECT_EQ(tls.handshake(), TlsStep::needs_input);
    std::string_view hello = tls.pending_output();
    ASSERT_GT(hello.size(), 5u);
    EXPECT_EQ(hello[0], '\x16');  // a handshake record
    EXPECT_EQ(hello[5], '\x01');  // ClientHello
    // The name goes out for the server to pick its certificate (SNI); an address does not.
    bool names_host = std::string(hello).find(host) != std::string::npos;
    EXPECT_EQ(names_host, std::string(host) == "mail.example.org");
    tls.drop_output(hello.size());
    EXPECT_TRUE(tls.pending_output().empty());
  }
}

TEST(TlsEngine, Failures) {
  {
    TlsEngine tls;
    EXPECT_FALSE(tls.start("mail.example.org", "/nonexistent/ca.pem"));
    EXPECT_TRUE(tls.error().starts_with("TLS: cannot load the CA file /nonexistent/ca.pem: "))
        << tls.error();
  }
  {
    TlsEngine tls;  // a plain-text server where TLS was expected
    ASSERT_TRUE(tls.start("mail.example.org", ""));
    tls.handshake();
    const std::string greeting = "+OK POP3 server ready\r\n";
    tls.feed(greeting.data(), greeting.size());
    EXPECT_EQ(tls.handshake(), TlsStep::failed);
    EXPECT_TRUE(tls.error().starts_with("TLS: handshake with mail.example.org failed: "))
        << tls.error();
  }
  {
    TlsEngine tls;  // the server hangs up during the handshake
    ASSERT_TRUE(tls.start("mail.example.org", ""));
    tls.handshake();
    tls.feed(nullptr, 0);
    EXPECT_EQ(tls.handshake(), TlsStep::failed);
    EXPECT_EQ(tls.error(),
              "TLS: handshake with mail.example.org failed: the connection was closed");
  }
  {
    TlsEngine tls;  // nothing set up
    size_t n = 0;
    char buffer[8];
    EXPECT_EQ(tls.read(buffer, sizeof buffer, n), TlsStep::failed);
    EXPECT_EQ(tls.write("x", 1, n), TlsStep::failed);
  }
}

}  // namespace
