/*
 * Drives the Winsock-style calls against real loopback sockets. The fixture starts the interface
 * and opens a listener, and connect_to turns a host text into a connected client, whose other end
 * the test takes with accept. Failures are read back through WSAGetLastError, which gives errno
 * values such as ECONNREFUSED as well as Winsock codes such as WSAHOST_NOT_FOUND. The tests
 * outside the fixture cover the startup count and lookups that need no connection.
 */
#include "platform/net/winsock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/net/host_port.h"

namespace {

using namespace platform;

// Appends one byte at a time, so zero bytes are kept: {127, 0, 0, 1} gives a string of length 4.
std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}

class WinsockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WsaData data;
    ASSERT_EQ(WSAStartup(kWinsockVersion11, data), 0);
    listener_ = listen_loopback(0, port_);
    ASSERT_NE(listener_, INVALID_SOCKET);
  }
  void TearDown() override {
    // TearDown also runs after a failed SetUp, and one test closes the listener itself, so there
    // may be nothing to close.
    if (listener_ != INVALID_SOCKET) closesocket(listener_);
    WSACleanup();
  }
  // A connected client socket to the test's listener, through the spooler's steps.
  SOCKET connect_to(const std::string& host) {
    std::string name;
    int port;
    EXPECT_TRUE(split_host_port(host, 25, name, port)) << host;
    SocketAddress to;
    to.port = port;
    // Dotted text needs no lookup and keeps the default family; a name takes both family and
    // address from its host entry.
    if (!inet_addr(name, to.address)) {
      HostEntry entry;
      EXPECT_TRUE(gethostbyname(name, entry)) << name;
      if (entry.addresses.empty()) return INVALID_SOCKET;
      to.family = entry.family;
      to.address = entry.addresses.front();
    }
    SOCKET s = socket(to.family);
    EXPECT_NE(s, INVALID_SOCKET);
    // The listener's queue completes the connection, so connect can return before the test, on the
    // same thread, calls accept.
    EXPECT_EQ(connect(s, to), 0) << host << ": " << socket_error_text(WSAGetLastError());
    return s;
  }

  SOCKET listener_ = INVALID_SOCKET;
  int port_ = 0;
};

TEST_F(WinsockTest, ConnectsByDottedAddressOrNameWithAPortAndTalks) {
  for (const std::string host : {"127.0.0.1", "localhost"}) {
    SOCKET client = connect_to(host + ":" + std::to_string(port_));
    SOCKET server = accept(listener_);
    ASSERT_NE(server, INVALID_SOCKET);

    const std::string greeting = "220 ready\r\n";
    EXPECT_EQ(send(server, greeting.data(), static_cast<int>(greeting.size())),
              static_cast<int>(greeting.size()));
    char buf[64];
    int got = recv(client, buf, sizeof buf);
    // An error result is raised to 0 first, since a negative number cast to size_t would be a huge
    // length.
    EXPECT_EQ(std::string(buf, static_cast<size_t>(std::max(got, 0))), greeting) << host;

    EXPECT_EQ(send(client, "QUIT\r\n", 6), 6);
    got = recv(server, buf, sizeof buf);
    EXPECT_EQ(std::string(buf, static_cast<size_t>(std::max(got, 0))), "QUIT\r\n");

    EXPECT_EQ(closesocket(server), 0);
    EXPECT_EQ(recv(client, buf, sizeof buf), 0) << "a closed peer reads as 0";
    EXPECT_EQ(closesocket(client), 0);
  }
}

TEST_F(WinsockTest, SendBlocksUntilEveryByteIsTaken) {
  SOCKET client = connect_to("127.0.0.1:" + std::to_string(port_));
  SOCKET server = accept(listener_);
  ASSERT_NE(server, INVALID_SOCKET);
  std::string big(4 << 20, 'x');
  // Marks the start of each 4096-byte block by its offset, so lost or swapped blocks show up:
  // offset 4096 gives 4096 % 26 = 14, an 'o', and 8192 gives a 'c'.
  for (size_t i = 0; i < big.size(); i += 4096) big[i] = static_cast<char>('a' + i % 26);
  std::string received;
  // The reader must run beside the sender: with nobody draining the 4 MiB, a blocking send could
  // wait forever once the socket buffers fill.
  std::thread peer([&] {
    char buf[65536];
    int n;
    while ((n = recv(server, buf, sizeof buf)) > 0) received.append(buf, static_cast<size_t>(n));
  });
  EXPECT_EQ(send(client, big.data(), static_cast<int>(big.size())), static_cast<int>(big.size()));
  // Closing the client makes the peer's recv return 0 and ends its loop; join would otherwise
  // hang. The server socket stays open until the thread is done with it.
  closesocket(client);
  peer.join();
  closesocket(server);
  EXPECT_TRUE(received == big) << received.size() << " of " << big.size() << " bytes arrived";
}

TEST_F(WinsockTest, SendToAPeerThatHasGoneIsAnErrorNotASignal) {
  SOCKET client = connect_to("127.0.0.1:" + std::to_string(port_));
  closesocket(accept(listener_));
  int rc = 0;
  // The first sends can succeed because the kernel accepts the bytes before the peer's reset
  // arrives, so it keeps trying, up to 100 times.
  for (int i = 0; i < 100 && rc != SOCKET_ERROR; ++i) rc = send(client, "DATA\r\n", 6);
  EXPECT_EQ(rc, SOCKET_ERROR);
  EXPECT_TRUE(WSAGetLastError() == EPIPE || WSAGetLastError() == ECONNRESET) << WSAGetLastError();
  closesocket(client);
}

TEST_F(WinsockTest, RefusedConnectionReportsItsError) {
  closesocket(listener_);  // nothing listens on port_ now
  // Keeps TearDown from closing the same socket again.
  listener_ = INVALID_SOCKET;
  SocketAddress to{AddressFamily::kInternet, bytes({127, 0, 0, 1}), port_};
  SOCKET s = socket(to.family);
  ASSERT_NE(s, INVALID_SOCKET);
  EXPECT_EQ(connect(s, to), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), ECONNREFUSED);
  EXPECT_EQ(socket_error_text(WSAGetLastError()), "Connection refused");
  closesocket(s);
}

TEST_F(WinsockTest, UnknownHostReportsItsError) {
  HostEntry entry;
  // A name with an empty label fails in the resolver itself, so no query leaves the machine.
  EXPECT_FALSE(gethostbyname("no-such..host", entry));
  EXPECT_EQ(WSAGetLastError(), WSAHOST_NOT_FOUND);
  EXPECT_EQ(socket_error_text(WSAGetLastError()), "Host not found");
}

TEST_F(WinsockTest, ReceiveCanBeGivenATimeLimit) {
  SOCKET client = connect_to("127.0.0.1:" + std::to_string(port_));
  SOCKET server = accept(listener_);
  EXPECT_EQ(set_receive_timeout(client, 50), 0);
  char buf[16];
  // The server end is open and silent, so the wait has to end by the limit; a closed peer would
  // give 0 instead.
  EXPECT_EQ(recv(client, buf, sizeof buf), SOCKET_ERROR);
  EXPECT_TRUE(WSAGetLastError() == EAGAIN || WSAGetLastError() == EWOULDBLOCK);
  closesocket(server);
  closesocket(client);
}

// Startups are counted: the refused version adds nothing, the two good ones need two cleanups, and
// a third cleanup fails. The fixture is avoided because its SetUp would already have started the
// interface.
TEST(WinsockStartupTest, SocketsNeedAStartedInterface) {
  WsaData data;
  EXPECT_EQ(socket(AddressFamily::kInternet), INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
  EXPECT_EQ(WSAStartup(0x0001, data), WSAVERNOTSUPPORTED);  // version 1.0
  EXPECT_EQ(WSAStartup(kWinsockVersion11, data), 0);
  EXPECT_EQ(data.version, kWinsockVersion11);
  EXPECT_EQ(WSAStartup(kWinsockVersion11, data), 0);
  EXPECT_EQ(WSACleanup(), 0);
  SOCKET s = socket(AddressFamily::kInternet);  // still started once
  EXPECT_NE(s, INVALID_SOCKET);
  closesocket(s);
  EXPECT_EQ(WSACleanup(), 0);
  EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
  EXPECT_EQ(socket(AddressFamily::kInternet), INVALID_SOCKET);
}

TEST(WinsockAddressTest, DottedAddressesAndServices) {
  struct Row {
    const char* text;
    bool ok;
    std::string address;
  };
  const Row rows[] = {
      {"127.0.0.1", true, bytes({127, 0, 0, 1})},
      {"10.1.2.3", true, bytes({10, 1, 2, 3})},
      {"127.1", true, bytes({127, 0, 0, 1})},
      {"255.255.255.255", true, bytes({255, 255, 255, 255})},
      {"256.1.1.1", false, ""},
      {"3com.com", false, ""},
      {"1.2.3.4.5", false, ""},
      {"", false, ""},
  };
  // The last part of a short form fills the remaining bytes, so "127.1" becomes 127.0.0.1.
  for (const Row& row : rows) {
    std::string address = "untouched";
    EXPECT_EQ(inet_addr(row.text, address), row.ok) << row.text;
    if (row.ok) {
      EXPECT_EQ(address, row.address) << row.text;
    }
  }
}

TEST(WinsockAddressTest, ServicesFromTheServicesFile) {
  if (!std::filesystem::exists("/etc/services")) GTEST_SKIP() << "no /etc/services here";
  int port = 0;
  EXPECT_TRUE(getservbyname("pop3", "tcp", port));
  EXPECT_EQ(port, 110);
  EXPECT_FALSE(getservbyname("no-such-service", "tcp", port));
}

}  // namespace
