// SMTP AUTH with OAuth 2.0 (OAUTHBEARER, XOAUTH2) against the TLS sink of scripts/servers, which
// takes one token for one user: the token command's token signs in, a stale one is fetched once
// more, a refused one is reported and the message stays queued.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "common/spool_writer.h"
#include "platform/text/base64.h"
#include "spooler/queue_runner.h"
#include "spooler/smtp_auth.h"
#include "spooler/smtp_sender.h"
#include "spooler/socket_transport.h"
#include "tests/interop/spooler/interop_servers.h"
#include "tests/spooler/scripted_transport.h"
#include "tests/support/test_support.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using orv_test::read_file;
using orv_test::write_file;

// An unset variable comes back as an empty string, because building a std::string from the null
// that getenv returns would be undefined behaviour.
std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Each test gets a fresh fixture, so the scratch directory with its spool and run counter starts
// empty. Within one test they persist from one send() to the next.
class SmtpOAuthInterop : public ::testing::Test {
 protected:
  void SetUp() override {
    // The macro returns from SetUp on a skip or failure, so nothing below it runs, and gtest then
    // leaves out the test body.
    ORV_REQUIRE_SERVERS(servers);
    smtps = env("ORV_TEST_SMTPS");
    ca_file = env("ORV_TEST_CA_FILE");
    out = env("ORV_TEST_SMTP_TLS_OUT");
    user = env("ORV_TEST_OAUTH_USER");
    token_file = env("ORV_TEST_OAUTH_TOKEN_FILE");
    if (smtps.empty() || user.empty() || token_file.empty()) {
      if (orv_test::running_in_ci()) FAIL() << "OAuth test endpoint missing in CI";
      GTEST_SKIP() << "no OAuth test endpoint: scripts/servers start";
    }
    fs::create_directories(scratch.file("spool"));
  }
  // Prints the tokens in turn, the last again and again; "GOOD" is the one the sink takes.
  std::string helper(const std::vector<std::string>& tokens) {
    // The script counts its own runs in a file, since each run is a new shell process. For
    // {"orv-token-expired", "GOOD"}, run 1 matches n = 1, prints the stale token and exits; run 2
    // falls through to the last line, which prints the first line of the token file.
    const std::string script = scratch.file("token-helper");
    std::string text = "n=$(cat " + scratch.file("runs") + " 2>/dev/null || echo 0)\n" +
                       "n=$((n+1)); echo $n > " + scratch.file("runs") + "\n";
    for (size_t i = 0; i < tokens.size(); ++i) {
      const std::string line = tokens[i] == "GOOD" ? "head -1 " + token_file : "echo " + tokens[i];
      // Only the last token goes without a run-number test, which is what makes it repeat for
      // every later run.
      text += i + 1 < tokens.size()
                  ? "[ $n = " + std::to_string(i + 1) + " ] && { " + line + "; exit 0; }\n"
                  : line + "\n";
    }
    write_file(script, text);
    return "sh " + script;
  }
  int runs() {
    std::string n = read_file(scratch.file("runs"));
    // std::stoi throws on empty text, so an empty read counts as no runs; it stops at the newline
    // that echo leaves.
    return n.empty() ? 0 : std::stoi(n);
  }
  // Queues one message to `rcpt` and sends one round; the entries left in the queue.
  size_t send(const std::string& command, const std::string& rcpt) {
    const std::string file = scratch.file("outgoing");
    write_file(file, "Subject: oauth\r\n\r\nsent with a token\r\n");
    EXPECT_EQ(
        spool_queue_message("sendmail " + file + " " + servers.smtp + " sender@orv.example " + rcpt,
                            scratch.file("spool"), [](const std::string&) {}),
        SpoolStatus::queued);
    SmtpSettings s;
    s.relay = smtps;
    s.security = MailSecurity::tls;
    s.user = user;
    s.ca_file = ca_file;
    s.oauth_command = command;
    SocketTransport transport;
    NetConnection net(transport, list);
    SmtpSender sender(net, list);
    sender.configure(s);
    QueueRunner runner(sender, list, scratch.file("spool"), scratch.file("folders"));
    // The first scan picks up the message just spooled; the second makes the count reflect the
    // spool after the round: 0 when sent, 1 when still waiting.
    runner.scan();
    runner.send_round();
    runner.scan();
    return runner.queue().entries().size();
  }
  size_t received(const std::string& marker) {
    // received_messages takes the whole struct, so a copy is pointed at the TLS sink's output and
    // the fixture's own servers stay unchanged.
    InteropServers sink = servers;
    sink.smtp_out = out;
    return received_messages(sink, marker).size();
  }

  InteropServers servers;
  std::string smtps, ca_file, out, user, token_file;
  orv_test::ScratchDir scratch;
  RecordingMessageList list;
};

TEST_F(SmtpOAuthInterop, TheTokenSignsInAndAStaleOneIsFetchedOnceMore) {
  // The process id and a letter per case make the recipient a unique marker, so mail from other
  // runs or cases is not counted.
  const std::string rcpt = "oauth" + std::to_string(::getpid()) + "a@dest.example";
  EXPECT_EQ(send(helper({"GOOD"}), rcpt), 0u) << list.messages;
  EXPECT_EQ(runs(), 1);
  ASSERT_EQ(received(rcpt), 1u);
  InteropServers sink = servers;
  sink.smtp_out = out;
  EXPECT_NE(received_messages(sink, rcpt)[0].envelope.find("\"login\": \"" + user + "\""),
            std::string::npos);

  // Without this reset the next helper would start at n = 2 and print the good token at once;
  // runs() would still be 2, and the stale token would go untested.
  fs::remove(scratch.file("runs"));
  const std::string rcpt2 = "oauth" + std::to_string(::getpid()) + "b@dest.example";
  EXPECT_EQ(send(helper({"orv-token-expired", "GOOD"}), rcpt2), 0u) << list.messages;
  EXPECT_EQ(runs(), 2);
  EXPECT_EQ(received(rcpt2), 1u);
  // The token must not leak into the messages shown to the user; a prefix is enough to find it and
  // leaves out any line end of the file.
  EXPECT_EQ(list.messages.find(read_file(token_file).substr(0, 20)), std::string::npos);
}

TEST_F(SmtpOAuthInterop, ARefusedTokenIsReportedAndTheMessageStaysQueued) {
  const std::string rcpt = "oauth" + std::to_string(::getpid()) + "c@dest.example";
  EXPECT_EQ(send(helper({"orv-token-wrong"}), rcpt), 1u);
  // The first token and a single retry, both refused: the sender must not keep asking for more.
  EXPECT_EQ(runs(), 2);
  EXPECT_EQ(received(rcpt), 0u);
  EXPECT_NE(list.messages.find("SMTP: the server refused the OAuth token for " + user),
            std::string::npos)
      << list.messages;
  EXPECT_EQ(list.messages.find("orv-token-wrong"), std::string::npos);
}

// XOAUTH2 where the relay offers it alone, over a scripted relay: the mechanism's own first
// message, the empty answer to the error challenge, and one more token.
TEST(SmtpOAuth, Xoauth2AndItsErrorChallenge) {
  orv_test::ScratchDir scratch;
  const std::string helper = scratch.file("helper");
  // Prints the count before raising it, so the first run gives tok0 and the second tok1.
  write_file(helper, "n=$(cat " + scratch.file("n") + " 2>/dev/null || echo 0)\necho $((n+1)) > " +
                         scratch.file("n") + "\necho tok$n\n");
  // The replies are in protocol order: 334 answers the first AUTH, 535 the empty line, 235 the
  // second AUTH, then come MAIL, RCPT, DATA, the message and QUIT.
  ScriptedTransport t(
      "220 hi\r\n250-relay\r\n250 AUTH XOAUTH2\r\n334 eyJzdGF0dXMiOiI0MDEifQ==\r\n535 no\r\n"
      "235 ok\r\n250 ok\r\n250 ok\r\n354 go\r\n250 ok\r\n221 bye\r\n");
  RecordingMessageList list;
  NetConnection net(t, list);
  SmtpSender sender(net, list);
  SmtpSettings s;
  s.relay = "smtp.example";
  s.user = "ann";
  s.oauth_command = "sh " + helper;
  s.auth = SmtpAuthUse::plaintext;
  sender.configure(s);
  const std::string file = scratch.file("msg");
  write_file(file, "Subject: x\n\nbody\n");
  EXPECT_EQ(sender.send({"sendmail", file, "queued.example", "ann@example", "bob@example"}),
            SmtpResult::sent)
      << list.messages;
  const std::string sent = t.sent;
  // The literal is split after \x01 because a hex escape takes in every hex digit that follows,
  // and the "a" of "auth" is one.
  const std::string first = platform::text::encode_base64(
      "user=ann\x01"
      "auth=Bearer tok0\x01\x01");
  const std::string second = platform::text::encode_base64(
      "user=ann\x01"
      "auth=Bearer tok1\x01\x01");
  // The doubled line end is the empty answer to the challenge; MAIL FROM must follow the second
  // AUTH directly.
  EXPECT_NE(sent.find("AUTH XOAUTH2 " + first + "\r\n\r\nAUTH XOAUTH2 " + second + "\r\nMAIL FROM"),
            std::string::npos)
      << sent;
  EXPECT_EQ(list.messages.find("tok0"), std::string::npos);
}

}  // namespace
}  // namespace orv
