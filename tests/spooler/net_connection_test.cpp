/*
 * Runs a NetConnection against a scripted transport, so that opening, line reading, buffered
 * writing and failures can be checked without a network. The transport supplies the server's bytes
 * and records what was sent, resolved and waited for, while a message list records what was shown.
 * Written text stays in the connection's buffer until a read, a flush or an overflow sends it.
 */
#include "spooler/net_connection.h"

#include <gtest/gtest.h>

#include "tests/spooler/scripted_transport.h"

namespace orv {

namespace {

// The part after the colon is split off only when it is a usable port. mail:99999 is above 65535,
// the most a uint16_t holds, so the whole text stays the host and the default 25 applies.
TEST(NetConnection, HostAndPort) {
  struct {
    const char* text;
    const char* host;
    uint16_t port;
  } rows[] = {
      {"mail.example", "mail.example", 25},
      {"127.0.0.1:12526", "127.0.0.1", 12526},
      {"mail:110", "mail", 110},
      {"mail:", "mail:", 25},
      {"mail:99999", "mail:99999", 25},
      {"mail:x1", "mail:x1", 25},
  };
  for (const auto& r : rows) {
    HostAndPort hp = host_and_port(r.text, 25);
    EXPECT_EQ(hp.host, r.host) << r.text;
    EXPECT_EQ(hp.port, r.port) << r.text;
  }
}

// The text open returns is the error itself, so an empty result means success. A numeric address
// is looked up in its own way and announced even without the trace.
TEST(NetConnection, OpenSteps) {
  struct {
    const char* host;
    bool fail_resolve, fail_socket, fail_connect, trace;
    const char* result;
    const char* messages;
    const char* resolved;
  } rows[] = {
      {"10.1.2.3:2525", false, false, false, false, "", "Looking up numeric address '10.1.2.3'\n",
       "10.1.2.3 numeric"},
      {"mail.example", false, false, false, false, "", "", "mail.example by name"},
      {"mail.example", false, false, false, true, "",
       "Call gethostbyname(mail.example)\nSocket()\nconnect(7)\n", "mail.example by name"},
      {"nowhere", true, false, false, false,
       "\nnet_connect nowhere: unknown host\nerror: Connection refused\n", "", "nowhere by name"},
      {"mail", false, true, false, false, "\nnet_connect socket error (Connection refused)\n", "",
       "mail by name"},
      {"mail", false, false, true, false, "\nnet_connect connect error(Connection refused)", "",
       "mail by name"},
  };
  for (const auto& r : rows) {
    ScriptedTransport t;
    t.fail_resolve = r.fail_resolve;
    t.fail_socket = r.fail_socket;
    t.fail_connect = r.fail_connect;
    RecordingMessageList list;
    NetConnection net(t, list);
    net.trace = r.trace;
    EXPECT_EQ(net.open(r.host, 25), r.result) << r.host;
    EXPECT_EQ(list.messages, r.messages) << r.host;
    ASSERT_EQ(t.resolved.size(), 1u);
    EXPECT_EQ(t.resolved[0], r.resolved);
    EXPECT_EQ(net.is_open(), *r.result == '\0');
  }
}

// Start-up comes before the lookup, so its failure leaves nothing resolved.
TEST(NetConnection, FailedStartUp) {
  ScriptedTransport t;
  t.fail_start_up = true;
  NullMessageList list;
  NetConnection net(t, list);
  EXPECT_EQ(net.open("h", 25), "Could not startup winsock.dll\nError code 10092\n");
  EXPECT_TRUE(t.resolved.empty());
}

// CR LF becomes one LF, and a CR before another byte is kept: of a, CR, CR, LF the first CR stays
// and the second joins the LF. Bytes with no line end before the close are not returned.
TEST(NetConnection, ReadLine) {
  struct {
    const char* name;
    std::string input;
    std::vector<std::string> lines;
  } rows[] = {
      {"two lines in one receive", "220 a\r\n250 b\r\n", {"220 a\n", "250 b\n"}},
      {"CR and another byte keep both", "a\rb\r\n", {"a\rb\n"}},
      {"bare LF ends a line too", "a\nb\r\n", {"a\n", "b\n"}},
      {"bare LF lines only", "+OK\n.\n", {"+OK\n", ".\n"}},
      {"CR CR LF ends the line after a kept CR", "a\r\r\nb\r\n", {"a\r\n", "b\n"}},
      {"empty line", "\r\nx\r\n", {"\n", "x\n"}},
      {"closed before a line end", "partial", {}},
  };
  for (const auto& r : rows) {
    // With a chunk of 1 the CR and its LF arrive in separate receives, so the reader must remember
    // the CR between them.
    for (size_t chunk : {SIZE_MAX, size_t{1}}) {
      SCOPED_TRACE(std::string(r.name) + (chunk == 1 ? ", byte by byte" : ""));
      ScriptedTransport t(r.input, chunk);
      NullMessageList list;
      NetConnection net(t, list);
      ASSERT_EQ(net.open("h", 1), "");
      std::vector<std::string> got;
      std::string line;
      long n;
      while ((n = net.read_line(line)) >= 0) {
        EXPECT_EQ(static_cast<size_t>(n), line.size());
        got.push_back(line);
      }
      EXPECT_EQ(got, r.lines);
    }
  }
}

TEST(NetConnection, LongLineComesInPieces) {
  ScriptedTransport t(std::string(700, 'x') + "\r\nnext\r\n");
  NullMessageList list;
  NetConnection net(t, list);
  ASSERT_EQ(net.open("h", 1), "");
  std::string line;
  // Nothing of an overlong line is lost: 512 bytes come first, without an LF, then the remaining
  // 188 plus the LF, which makes 189.
  EXPECT_EQ(net.read_line(line, 512), 512);
  EXPECT_EQ(line, std::string(512, 'x'));
  EXPECT_EQ(net.read_line(line, 512), 189);
  EXPECT_EQ(line, std::string(188, 'x') + "\n");
  net.read_line(line, 512);
  EXPECT_EQ(line, "next\n");
}

TEST(NetConnection, WritingTurnsLineEndsAndFlushesBeforeOverflow) {
  ScriptedTransport t("ok\r\n");
  RecordingMessageList list;
  NetConnection net(t, list);
  ASSERT_EQ(net.open("h", 1), "");
  net.write_text("HELO x\nbare\rcr\n");
  net.write_byte('.');
  EXPECT_EQ(t.sent, "");  // buffered until a read or a flush
  std::string line;
  net.read_line(line);
  // A bare CR goes out as CR NUL. The explicit length keeps that NUL from ending the expected
  // string: 8 bytes for the first line, 10 for the second and 1 for the dot.
  EXPECT_EQ(t.sent, std::string("HELO x\r\nbare\r\0cr\r\n.", 19));

  t.sent.clear();
  net.write_text(std::string(6000, 'a'));
  // The other 881 bytes stay in the buffer until the explicit flush below.
  EXPECT_EQ(t.sent.size(), 5119u);  // flushed once the buffer held more than 5118 bytes
  net.flush();
  EXPECT_EQ(t.sent.size(), 6000u);
  EXPECT_EQ(list.messages, "");  // nothing echoed without the trace
}

TEST(NetConnection, TraceEchoesTextButNeverSecrets) {
  ScriptedTransport t;
  RecordingMessageList list;
  NetConnection net(t, list);
  ASSERT_EQ(net.open("h", 1), "");
  // Set after open, because a traced open would add its own steps to the messages compared below.
  net.trace = true;
  net.write_text("USER me\n");
  net.write_secret("PASS hunter2\n");
  net.flush();
  EXPECT_EQ(list.messages, "USER me\n");
  EXPECT_EQ(t.sent, "USER me\r\nPASS hunter2\r\n");
}

TEST(NetConnection, FailedSendBreaksTheConnection) {
  ScriptedTransport t("never read\r\n");
  NullMessageList list;
  NetConnection net(t, list);
  ASSERT_EQ(net.open("h", 1), "");
  // QUIT with CR LF is 6 bytes, more than this limit. After the failed flush even the waiting
  // server line is not read, and the extra close() leaves the count at one.
  t.send_limit = 3;
  net.write_text("QUIT\n");
  EXPECT_FALSE(net.flush());
  EXPECT_FALSE(net.is_open());
  std::string line;
  EXPECT_EQ(net.read_line(line), -1);
  net.close();
  EXPECT_EQ(t.closes, 1);
}

TEST(NetConnection, ReplyLineIsCutAndAlwaysEndsTheLine) {
  ScriptedTransport t(std::string(700, 'x') + "\r\nnext\r\n", 100);
  NullMessageList list;
  NetConnection net(t, list);
  ASSERT_EQ(net.open("h", 1), "");
  std::string line;
  // Unlike read_line, this drops the rest of an overlong line: 540 bytes and an added LF make 541,
  // and the next call begins at the next reply.
  EXPECT_EQ(net.read_reply_line(line, 540), 541);
  EXPECT_EQ(line, std::string(540, 'x') + "\n");
  EXPECT_EQ(net.read_reply_line(line, 540), 5);
  EXPECT_EQ(line, "next\n");
}

// The first number in the line counts. A larger value becomes the limit, so 2500 with limit 1000
// gives 1000 and very long numbers cannot overflow.
TEST(NetConnection, ReplyNumberIsBounded) {
  struct {
    const char* line;
    long limit;
    long number;
  } rows[] = {
      {"250 OK\n", 1000, 250},
      {"+OK 2 320\n", NetConnection::reply_number_limit, 2},
      {"no number at all\n", 1000, 0},
      {"+OK 99999999999999999999 0\n", NetConnection::reply_number_limit,
       NetConnection::reply_number_limit},
      {"99999999999999999999999999 too long a code\n", 1000, 1000},
      {"2500 four digits\n", 1000, 1000},
      // 30 non-digits at most are passed over
      {"...............................7\n", 1000, 0},
      {"..............................7\n", 1000, 7},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.line);
    EXPECT_EQ(NetConnection::reply_number(r.line, r.limit), r.number);
  }
}

TEST(NetConnection, EveryWaitIsBoundedAndALostReplyEndsTheConnection) {
  ScriptedTransport t("220 hi\r\n");
  t.fail_at_end = true;  // then the wait runs out
  NullMessageList list;
  NetConnection net(t, list);
  net.timeouts = NetTimeouts{1000, 2000, 3000, 4000};
  ASSERT_EQ(net.open("h", 1), "");
  std::string line;
  net.write_text("HELO x\n");
  EXPECT_EQ(net.read_line(line), 7);
  // The last argument replaces the receive timeout for this call, hence 500 after 3000 in the
  // recorded waits.
  EXPECT_EQ(net.read_line(line, 100, 500), -1);
  EXPECT_FALSE(net.is_open());
  net.write_text("QUIT\n");
  EXPECT_FALSE(net.flush());
  EXPECT_EQ(net.read_line(line), -1);
  EXPECT_EQ(t.receives, 2);  // nothing more is waited for once a reply was lost
  EXPECT_EQ(t.connect_timeouts, std::vector<int>{1000});
  EXPECT_EQ(t.send_timeouts, std::vector<int>{2000});
  EXPECT_EQ(t.receive_timeouts, (std::vector<int>{3000, 500}));
  EXPECT_EQ(t.sent, "HELO x\r\n");
}

}  // namespace

}  // namespace orv
