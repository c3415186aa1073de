// The SMTP sender's EHLO, STARTTLS and AUTH branches over a scripted relay, and the parsers
// under them.
#include <gtest/gtest.h>

#include "platform/text/base64.h"
#include "spooler/smtp_auth.h"
#include "spooler/smtp_capabilities.h"
#include "spooler/smtp_sender.h"
#include "tests/spooler/scripted_transport.h"
#include "tests/support/test_support.h"

namespace orv {

namespace {

using orv::MailSecurity;
using orv::SmtpAuthUse;

// Keywords match in either case and as whole words: "250-auth login" counts, STARTTLSX and XAUTH
// do not. AUTH= is read like AUTH followed by a space, and lines with nothing behind the code, or
// too short to hold one, such as "25", add nothing.
TEST(SmtpCapabilities, FromTheEhloAnswer) {
  struct {
    std::vector<std::string> lines;
    bool starttls, plain, login;
  } rows[] = {
      {{"250-relay.example\n", "250-STARTTLS\n", "250 AUTH PLAIN LOGIN\n"}, true, true, true},
      {{"250-relay.example\n", "250-auth login\n", "250 starttls\n"}, true, false, true},
      {{"250-relay.example\n", "250-AUTH=LOGIN PLAIN\n", "250 SIZE 100\n"}, false, true, true},
      {{"250-relay.example\n", "250 AUTH CRAM-MD5 XOAUTH2\n"}, false, false, false},
      // The first line is the relay's name and greeting, no extension.
      {{"250-relay.example STARTTLS AUTH PLAIN\n", "250 8BITMIME\n"}, false, false, false},
      {{"250-relay.example\n", "250-STARTTLSX\n", "250 XAUTH PLAIN\n"}, false, false, false},
      {{"250-relay.example\n", "250-\n", "25\n", "250 AUTH\n"}, false, false, false},
      {{"250 relay.example\n"}, false, false, false},
  };
  for (const auto& row : rows) {
    // The last line differs from row to row, so it is enough to tell which row failed.
    SCOPED_TRACE(row.lines.back());
    SmtpCapabilities caps = smtp_parse_capabilities(row.lines);
    EXPECT_EQ(caps.starttls, row.starttls);
    EXPECT_EQ(caps.auth_plain, row.plain);
    EXPECT_EQ(caps.auth_login, row.login);
  }
}

TEST(SmtpAuth, Base64AndThePlainResponse) {
  // RFC 4648 section 10, and RFC 4616's example.
  const std::pair<std::string, std::string> rows[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"\xff\xfe", "//4="},
  };
  // The last row has bytes with the top bit set, which an encoder working on signed chars would
  // get wrong. The 16 bits of ff fe split into 63, 63 and 56 (the last group padded with two zero
  // bits), which gives "//4=".
  for (const auto& [in, out] : rows) EXPECT_EQ(platform::text::encode_base64(in), out) << in;
  // PLAIN puts an empty authorization identity, the user and the password in one string, with a
  // NUL before the user and another before the password. The command comes back without a line
  // ending.
  EXPECT_EQ(smtp_auth_plain_command("tim", "tanstaaftanstaaf"),
            "AUTH PLAIN AHRpbQB0YW5zdGFhZnRhbnN0YWFm");
}

// What is left of one run after its transport, connection and sender, all locals of run(), are
// gone.
struct TlsRun {
  SmtpResult result = SmtpResult::usage_error;
  std::string sent, sent_in_clear;
  std::vector<std::string> tls_starts;
  std::vector<uint16_t> ports;
  RecordingMessageList list;
  bool temporary = false;
};

class SmtpTlsTest : public ::testing::Test {
 protected:
  // Sends one small message through a fresh connection and sender against the scripted replies in
  // `server`, so a test can call it several times without state carrying over. A <TLS> in the
  // script marks where the handshake belongs; fail_tls makes that handshake fail.
  TlsRun run(const std::string& server, const SmtpSettings& settings, bool fail_tls = false) {
    orv_test::write_file(scratch.file("msg"), "Subject: hi\r\n\r\nbody\r\n");
    ScriptedTransport t(server);
    t.fail_tls = fail_tls;
    TlsRun r;
    NetConnection net(t, r.list);
    SmtpSender sender(net, r.list);
    sender.configure(settings);
    // The host given here differs from the relay in the settings. The tests expect the handshake
    // to name smtp.provider.example, so the configured relay has to win over queued.example.
    r.result = sender.send(
        {"sendmail", scratch.file("msg"), "queued.example", "me@orv.example", "you@there"});
    r.sent = t.sent;
    // Without a handshake everything went out in the clear, so the whole of `sent` counts.
    r.sent_in_clear = t.tls_starts.empty() ? t.sent : t.sent_in_clear;
    r.tls_starts = t.tls_starts;
    r.ports = t.ports;
    r.temporary = sender.failure_is_temporary();
    return r;
  }
  // User and password are filled in for every case. When a test sees no AUTH, the cause is
  // therefore the security or auth setting or the server's answers, not missing credentials.
  static SmtpSettings settings(std::optional<MailSecurity> security,
                               SmtpAuthUse auth = SmtpAuthUse::tls_only) {
    SmtpSettings s;
    s.relay = "smtp.provider.example";
    s.security = security;
    s.user = "ann";
    s.password = "s3cret";
    s.auth = auth;
    s.ca_file = "/ca.pem";
    return s;
  }
  orv_test::ScratchDir scratch;
};

// One reply each, in order, to MAIL, RCPT, DATA, the closing dot and QUIT.
const std::string transaction_replies =
    "250 sender ok\r\n250 rcpt ok\r\n354 go\r\n250 queued\r\n221 bye\r\n";
const std::string transaction_sent =
    "MAIL FROM:<me@orv.example>\r\nRCPT TO:<you@there>\r\nDATA\r\n"
    "Subject: hi\r\n\r\nbody\r\n.\r\nQUIT\r\n";
const std::string auth_plain = smtp_auth_plain_command("ann", "s3cret") + "\r\n";

// The first EHLO answer names no AUTH and only the one after the handshake does, so this passes
// only if the capabilities are read afresh over TLS. PLAIN is taken although LOGIN is listed
// first.
TEST_F(SmtpTlsTest, StarttlsThenEhloAgainThenAuthPlain) {
  TlsRun r =
      run("220 hi\r\n250-relay\r\n250-STARTTLS\r\n250 SIZE 10\r\n220 go ahead\r\n<TLS>"
          "250-relay\r\n250 AUTH LOGIN PLAIN\r\n235 ok\r\n" +
              transaction_replies,
          settings(MailSecurity::starttls));
  EXPECT_EQ(r.result, SmtpResult::sent) << r.list.messages;
  // Each entry is the host the certificate is checked for, a space, and the CA file.
  EXPECT_EQ(r.tls_starts, std::vector<std::string>{"smtp.provider.example /ca.pem"});
  EXPECT_EQ(r.ports, std::vector<uint16_t>{587});  // submission, for a relay without a port
  EXPECT_EQ(r.sent_in_clear, "EHLO orv.example\r\nSTARTTLS\r\n");
  EXPECT_EQ(r.sent, r.sent_in_clear + "EHLO orv.example\r\n" + auth_plain + transaction_sent);
}

// The relay offers LOGIN alone, so the sender falls back to it: the user and then the password go
// out as separate base64 lines, each in answer to a 334.
TEST_F(SmtpTlsTest, ImplicitTlsStartsBeforeTheGreetingAndAuthLoginFollows) {
  TlsRun r =
      run("<TLS>220 hi\r\n250-relay\r\n250 AUTH LOGIN\r\n334 VXNlcm5hbWU6\r\n334 UGFzc3dvcmQ6\r\n"
          "235 ok\r\n" +
              transaction_replies,
          settings(MailSecurity::tls));
  EXPECT_EQ(r.result, SmtpResult::sent) << r.list.messages;
  ASSERT_EQ(r.tls_starts.size(), 1u);
  EXPECT_EQ(r.sent_in_clear, "");
  EXPECT_EQ(r.sent, "EHLO orv.example\r\nAUTH LOGIN\r\n" + platform::text::encode_base64("ann") +
                        "\r\n" + platform::text::encode_base64("s3cret") + "\r\n" +
                        transaction_sent);
  EXPECT_EQ(r.ports, std::vector<uint16_t>{465});
}

TEST_F(SmtpTlsTest, AuthOnlyOverTlsUnlessThePlainTextIsAllowed) {
  const std::string offers_auth =
      "220 hi\r\n250-relay\r\n250 AUTH PLAIN\r\n235 ok\r\n" + transaction_replies;
  // No security asked for: the plain sender, HELO and no AUTH, whatever the relay offers.
  TlsRun plain = run("220 hi\r\n250 hello\r\n" + transaction_replies, settings(std::nullopt));
  // The settings still hold a user and password here; with no security chosen they stay unused,
  // and the port is 25 instead of 587 or 465.
  EXPECT_EQ(plain.result, SmtpResult::sent);
  EXPECT_EQ(plain.sent, "HELO orv.example\r\n" + transaction_sent);
  EXPECT_EQ(plain.ports, std::vector<uint16_t>{25});
  // Explicitly allowed: AUTH in the clear.
  TlsRun allowed = run(offers_auth, settings(MailSecurity::none, SmtpAuthUse::plaintext));
  EXPECT_EQ(allowed.result, SmtpResult::sent);
  // MailSecurity::none is not the same as leaving security unset: it uses EHLO, which is what lets
  // the sender learn of AUTH at all.
  EXPECT_EQ(allowed.sent, "EHLO orv.example\r\n" + auth_plain + transaction_sent);
  EXPECT_TRUE(allowed.tls_starts.empty());
  // Never: no AUTH even over TLS.
  TlsRun never = run("<TLS>220 hi\r\n250-relay\r\n250 AUTH PLAIN\r\n" + transaction_replies,
                     settings(MailSecurity::tls, SmtpAuthUse::never));
  // This script has no 235, so an AUTH sent by mistake would also take the reply meant for MAIL
  // and shift all those after it.
  EXPECT_EQ(never.result, SmtpResult::sent);
  EXPECT_EQ(never.sent, "EHLO orv.example\r\n" + transaction_sent);
}

// Each way the session can fail before the message: reported, nothing of it or the password
// sent, and the message waits for the next round.
TEST_F(SmtpTlsTest, SessionFailuresKeepTheMessageQueued) {
  struct {
    const char* name;
    std::string server;
    MailSecurity security;
    bool fail_tls;
    std::string error;
    std::string sent;
  } rows[] = {
      {"no STARTTLS offered", "220 hi\r\n250-relay\r\n250 AUTH PLAIN\r\n", MailSecurity::starttls,
       false, "SMTP: the server offers no STARTTLS\n", "EHLO orv.example\r\n"},
      {"STARTTLS refused", "220 hi\r\n250-relay\r\n250 STARTTLS\r\n454 not now\r\n",
       MailSecurity::starttls, false, "454 not now\n", "EHLO orv.example\r\nSTARTTLS\r\n"},
      {"certificate after STARTTLS", "220 hi\r\n250-relay\r\n250 STARTTLS\r\n220 go\r\n",
       MailSecurity::starttls, true,
       "TLS: certificate of smtp.provider.example not trusted: scripted\n",
       "EHLO orv.example\r\nSTARTTLS\r\n"},
      {"certificate of implicit TLS", "<TLS>220 hi\r\n", MailSecurity::tls, true,
       "TLS: certificate of smtp.provider.example not trusted: scripted\n", ""},
      {"AUTH refused",
       "<TLS>220 hi\r\n250-relay\r\n250 AUTH PLAIN\r\n535 5.7.8 bad credentials\r\n",
       MailSecurity::tls, false, "SMTP: the server refused AUTH: 535 5.7.8 bad credentials\n",
       "EHLO orv.example\r\n" + auth_plain},
      {"EHLO refused", "<TLS>220 hi\r\n502 no EHLO here\r\n", MailSecurity::tls, false,
       "502 no EHLO here\n", "EHLO orv.example\r\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TlsRun r = run(row.server, settings(row.security), row.fail_tls);
    // Only a failed handshake under implicit TLS counts as no connection, because there it is part
    // of connecting. The same certificate error after STARTTLS comes in a session already under
    // way and is transfer_failed, as is "AUTH refused", which uses implicit TLS but gets through
    // the handshake.
    EXPECT_EQ(r.result, row.security == MailSecurity::tls && row.fail_tls
                            ? SmtpResult::no_connection
                            : SmtpResult::transfer_failed);
    // Exactly one error per failure; the assertion also guards the index below.
    ASSERT_EQ(r.list.errors.size(), 1u);
    EXPECT_EQ(r.list.errors[0], row.error);
    EXPECT_EQ(r.sent, row.sent);
    // The "AUTH refused" row does send AUTH, but after the handshake, so it shows in `sent` and
    // not here.
    EXPECT_EQ(r.sent_in_clear.find("AUTH"), std::string::npos);
    EXPECT_EQ(r.list.messages.find("s3cret"), std::string::npos);
    // Holds even for the 535 and 502 replies, although 5xx codes are permanent in SMTP: a session
    // that fails before MAIL says nothing against the message itself.
    EXPECT_TRUE(r.temporary);
  }
}

TEST(NetConnectionTls, BytesBeforeTheHandshakeAreRefused) {
  // A server (or someone on the path) that puts commands behind its 220 would have them taken
  // for protected ones once TLS is up.
  ScriptedTransport t("220 go ahead\r\n250 injected\r\n");
  RecordingMessageList list;
  NetConnection net(t, list);
  ASSERT_EQ(net.open("relay.example", 25), "");
  std::string line;
  // Takes only the 220 line. The "250 injected" behind it has already arrived and is still unread
  // when start_tls is called.
  ASSERT_GT(net.read_line(line), 0);
  EXPECT_EQ(net.start_tls(""), "TLS: relay.example sent more than its answer before the handshake");
  // The refusal also closes the connection, so a caller cannot carry on in the clear, and the
  // transport is never asked for a handshake.
  EXPECT_FALSE(net.is_open());
  EXPECT_FALSE(net.secure());
  EXPECT_TRUE(t.tls_starts.empty());
}

}  // namespace

}  // namespace orv
