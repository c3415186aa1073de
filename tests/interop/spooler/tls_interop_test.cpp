// TLS, SMTP AUTH and their faults against real servers on 127.0.0.1 (scripts/servers): Dovecot
// with STLS and POP3S, an aiosmtpd sink with STARTTLS, implicit TLS and AUTH, and endpoints whose
// certificates must not verify. Certificates come from a test CA made when the servers start.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "common/spool_writer.h"
#include "platform/text/base64.h"
#include "spooler/pop3_retriever.h"
#include "spooler/queue_runner.h"
#include "spooler/smtp_auth.h"
#include "spooler/smtp_sender.h"
#include "spooler/socket_transport.h"
#include "tests/interop/spooler/interop_servers.h"
#include "tests/interop/spooler/tls_fault_proxy.h"
#include "tests/spooler/scripted_transport.h"
#include "tests/support/test_support.h"

namespace orv {

namespace {

// The ids file with every account at `from` (host:port) moved to `to`.
std::string ids_moved(std::string ids, const std::string& from, const std::string& to) {
  // The search resumes behind the text just put in, so a `to` that itself contains `from` is not
  // replaced again and the loop ends.
  for (size_t at = ids.find(from); at != std::string::npos; at = ids.find(from, at + to.size()))
    ids.replace(at, from.size(), to);
  return ids;
}

using orv::MailSecurity;
using orv_test::read_file;
using orv_test::write_file;

// Gives an unset variable as an empty string: building a std::string from the null that getenv
// returns would be undefined behaviour. Unset and empty therefore look the same to tls_servers,
// which tests with empty().
std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Where the servers listen: the plain ones that the other interop tests use as well, and the TLS
// endpoints beside them. The last three present certificates that the client must turn down.
struct TlsServers {
  InteropServers plain;
  std::string ca_file, pop3s, starttls, smtps, smtps_login, tls_out;
  std::string wrong_name, expired, unknown_ca;
};

// Counts a half-configured environment as no servers at all: one missing variable gives false. `s`
// may be partly filled by then, so it is of use only after true.
bool tls_servers(TlsServers& s) {
  if (!interop_servers(s.plain)) return false;
  s.ca_file = env("ORV_TEST_CA_FILE");
  s.pop3s = env("ORV_TEST_POP3S");
  s.starttls = env("ORV_TEST_SMTP_STARTTLS");
  s.smtps = env("ORV_TEST_SMTPS");
  s.smtps_login = env("ORV_TEST_SMTPS_LOGIN");
  s.tls_out = env("ORV_TEST_SMTP_TLS_OUT");
  s.wrong_name = env("ORV_TEST_TLS_WRONG_NAME");
  s.expired = env("ORV_TEST_TLS_EXPIRED");
  s.unknown_ca = env("ORV_TEST_TLS_UNKNOWN_CA");
  return !s.ca_file.empty() && !s.pop3s.empty() && !s.starttls.empty() && !s.smtps.empty() &&
         !s.smtps_login.empty() && !s.tls_out.empty() && !s.wrong_name.empty() &&
         !s.expired.empty() && !s.unknown_ca.empty();
}

// The names serve as maildrop users and as the text by which a message is found again at the
// servers, so they must not repeat. The counter tells names within one process apart even if
// rand() repeats, the process id those of two runs. With pid 4321 and 77 from rand(), the first
// call for "cut" gives "cut4321x77n1".
std::string unique(const std::string& stem) {
  static int n = 0;
  return stem + std::to_string(::getpid()) + "x" + std::to_string(std::rand() % 100000) + "n" +
         std::to_string(++n);
}

const std::string smtp_user = "orvtest";

// What a fault must leave out of everything the client sent in the clear.
void expect_no_secret(const std::string& wire, const std::string& password) {
  EXPECT_EQ(wire.find(password), std::string::npos) << wire;
  // The form in which AUTH LOGIN sends the password: base64 of the password alone.
  EXPECT_EQ(wire.find(platform::text::encode_base64(password)), std::string::npos) << wire;
  // AUTH PLAIN encodes user and password as one token, in which the base64 of the password alone
  // need not appear, so it is looked for separately. The 11 characters cut off are "AUTH PLAIN "
  // with its space; the token must be missing whatever command it would stand behind.
  EXPECT_EQ(wire.find(smtp_auth_plain_command(smtp_user, password).substr(11)), std::string::npos)
      << wire;
  // The commands themselves must be missing too, which also catches a login in an encoding that
  // the searches above do not cover.
  EXPECT_EQ(wire.find("AUTH"), std::string::npos) << wire;
  EXPECT_EQ(wire.find("PASS"), std::string::npos) << wire;
}

// googletest builds this fixture anew for each test, so the spool, the mailbox and the message
// list start empty. Within one test the list keeps collecting over all sends and fetches, which is
// why the expected error counts grow from one step to the next. The servers are shared by all
// tests; only the unique names keep their mail apart.
class TlsInterop : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!tls_servers(servers)) {
      // FAIL() returns from SetUp, so in CI the missing servers are an error and the skip below is
      // for other machines.
      if (orv_test::running_in_ci()) FAIL() << "test servers missing in CI";
      GTEST_SKIP() << "no test servers: run under scripts/test, or scripts/servers start";
    }
    std::filesystem::create_directories(scratch.file("spool"));
    // One password serves both protocols: settings() uses it for SMTP AUTH and fetch() for POP3.
    password = servers.plain.pop3_password;
  }

  SmtpSettings settings(const std::string& relay, MailSecurity security) const {
    SmtpSettings s;
    s.relay = relay;
    s.security = security;
    s.user = smtp_user;
    s.password = password;
    // The test CA is not in the system's store, so without this file the certificates of the good
    // endpoints would be refused as well.
    s.ca_file = servers.ca_file;
    return s;
  }

  // The ASSERT in here returns from this helper only. If queuing fails, the test is marked as
  // failed but goes on, and its later checks on the queue fail too.
  void queue(const std::string& message, const std::string& recipient) {
    // A number for each data file, so that a second message of the same test does not overwrite
    // the file of the first.
    static int n = 0;
    const std::string file = scratch.file("outgoing" + std::to_string(++n));
    write_file(file, message);
    // The queued relay is the plain one: the settings send it elsewhere.
    ASSERT_EQ(spool_queue_message("sendmail " + file + " " + servers.plain.smtp +
                                      " sender@orv.example " + recipient,
                                  scratch.file("spool"), [](const std::string&) {}),
              SpoolStatus::queued);
  }

  // One send round over `s`; the number of entries left in the queue.
  size_t send_round(const SmtpSettings& s, int& result_r) {
    // Everything is built afresh for each round, as when the program is started again: what one
    // round leaves for the next passes through the spool directory alone. Each object holds on to
    // the one before it, so the order of these declarations matters.
    SocketTransport transport;
    NetConnection net(transport, list);
    SmtpSender sender(net, list);
    sender.configure(s);
    QueueRunner runner(sender, list, scratch.file("spool"), scratch.file("folders"));
    runner.scan();
    result_r = runner.send_round();
    // Scans again because the count must come from what is on disk after the round, not from the
    // entries read before it. A message that was kept counts as 1, one that was sent as 0.
    runner.scan();
    return runner.queue().entries().size();
  }

  std::vector<ReceivedMessage> received(const std::string& marker) {
    // A copy with only the output place exchanged lets the helper for the plain sink read what the
    // TLS sink received.
    InteropServers out = servers.plain;
    out.smtp_out = servers.tls_out;
    return received_messages(out, marker);
  }

  int fetch(const std::string& user, const std::string& host, MailSecurity security,
            const std::string& ids = "") {
    SocketTransport transport;
    NetConnection net(transport, list);
    Pop3Retriever pop(net, list);
    pop.remember_ids_in(ids);
    // The same options as on the command line, so the parsing of --security and --ca-file is
    // tested along with the session. An empty `ids`, the default, is for tests that fetch only
    // once.
    return pop.retrieve({"pop3", "-df" + user, "-p" + password,
                         std::string("--security=") + orv::mail_security_name(security),
                         "--ca-file=" + servers.ca_file, scratch.file("mailbox"), host});
  }

  TlsServers servers;
  std::string password;
  orv_test::ScratchDir scratch;
  RecordingMessageList list;
};

// Lines that begin with a dot, and one that is a dot alone, would be changed or would end the
// message early if the sender did not double the dot. The last line has no CR LF, which the sender
// has to supply; message_sent differs from this text in that alone.
const std::string message_text =
    "Subject: over tls\r\n\r\n.leading dot\r\n.\r\nplain\r\nno final newline";
const std::string message_sent =
    "Subject: over tls\r\n\r\n.leading dot\r\n.\r\nplain\r\nno final newline\r\n";

TEST_F(TlsInterop, SendsOverEachModeWithAuth) {
  struct Row {
    const char* name;
    std::string relay;
    MailSecurity security;
  } rows[] = {
      {"STARTTLS, AUTH PLAIN", servers.starttls, MailSecurity::starttls},
      {"implicit TLS, AUTH PLAIN", servers.smtps, MailSecurity::tls},
      {"implicit TLS, AUTH LOGIN only", servers.smtps_login, MailSecurity::tls},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new recipient for each row: the sink keeps the mail of earlier rows, and the count of 1
    // below must be about this row's message only.
    const std::string rcpt = unique("tls") + "@dest.example";
    queue("To: " + rcpt + "\r\n" + message_text, rcpt);
    int result = -1;
    EXPECT_EQ(send_round(settings(row.relay, row.security), result), 0u);
    EXPECT_EQ(result, 0) << list.messages;
    std::vector<ReceivedMessage> got = received(rcpt);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].data, "To: " + rcpt + "\r\n" + message_sent);
    // The sink's own record of the session. It shows that the text came over TLS and after a
    // login, which the client's result of 0 alone would not prove.
    EXPECT_NE(got[0].envelope.find("\"tls\": true"), std::string::npos) << got[0].envelope;
    EXPECT_NE(got[0].envelope.find("\"login\": \"orvtest\""), std::string::npos) << got[0].envelope;
    EXPECT_NE(got[0].envelope.find("\"helo\": \"orv.example\""), std::string::npos);
  }
  EXPECT_TRUE(list.errors.empty()) << list.messages;
}

TEST_F(TlsInterop, ARoundSendsEveryMessageOnceOverOneTlsSession) {
  std::vector<std::string> rcpts;
  for (int i = 0; i < 3; ++i) {
    rcpts.push_back(unique("round") + "@dest.example");
    queue("Subject: " + std::to_string(i) + "\r\n\r\nbody\r\n", rcpts.back());
  }
  int result = -1;
  EXPECT_EQ(send_round(settings(servers.starttls, MailSecurity::starttls), result), 0u);
  EXPECT_EQ(result, 0) << list.messages;
  // A lost message would give 0 here and one sent again within the round 2.
  for (const std::string& r : rcpts) EXPECT_EQ(received(r).size(), 1u) << r;
}

TEST_F(TlsInterop, FetchesOverPop3sAndStls) {
  const std::string msg = "From: a@b\r\nSubject: tls\r\n\r\n..dotted\r\nbody\r\n";
  struct Row {
    const char* name;
    std::string host;
    MailSecurity security;
  } rows[] = {
      {"POP3S", servers.pop3s, MailSecurity::tls},
      {"STLS", servers.plain.pop3, MailSecurity::starttls},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string user = unique("pops");
    fill_maildrop(servers.plain, user, {msg});
    // The box is compared as a whole from its second line on, so the mail of the row before must
    // be gone.
    std::filesystem::remove(scratch.file("mailbox"));
    ASSERT_EQ(fetch(user, row.host, row.security), 0) << list.messages;
    std::string box = read_file(scratch.file("mailbox"));
    // Only the start of the separator line is fixed. The comparison below therefore begins behind
    // the first newline.
    ASSERT_TRUE(box.starts_with("From mailer-daemon ")) << box;
    // The maildrop holds the line "..dotted" itself: the server stuffs it and the retriever
    // takes the stuffing off again.
    EXPECT_EQ(box.substr(box.find('\n') + 1), "From: a@b\nSubject: tls\n\n..dotted\nbody\n");
    EXPECT_EQ(maildrop_count(servers.plain, user), 0);
  }
  EXPECT_TRUE(list.errors.empty()) << list.messages;
}

// Each certificate that must not be trusted: the send stays queued with its try counted and
// nothing reaches a server; the fetch stores nothing.
TEST_F(TlsInterop, CertificatesThatDoNotVerifyAreRefused) {
  // `reason` is compared word for word with the reported text, so a TLS library that words it
  // differently fails the row even though it refuses the certificate.
  struct Row {
    std::string endpoint;
    std::string reason;
  } rows[] = {
      {servers.wrong_name, "IP address mismatch"},
      {servers.expired, "certificate has expired"},
      {servers.unknown_ca, "self-signed certificate"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reason);
    const std::string expected = "TLS: certificate of 127.0.0.1 not trusted: " + row.reason;
    // The checks below count one error after the send and two after the fetch, so each row needs
    // an empty list.
    list = RecordingMessageList{};
    const std::string rcpt = unique("cert") + "@dest.example";
    queue("Subject: x\r\n\r\nbody\r\n", rcpt);
    int result = -1;
    EXPECT_EQ(send_round(settings(row.endpoint, MailSecurity::tls), result), 1u);
    EXPECT_EQ(result, 1);
    ASSERT_EQ(list.errors.size(), 1u);
    EXPECT_EQ(list.errors[0], expected + "\n");
    EXPECT_TRUE(received(rcpt).empty());
    // A certificate that does not verify is treated as a passing failure: the message is tried
    // again later and does not move to the failed folder.
    EXPECT_FALSE(std::filesystem::exists(scratch.file("folders/failed")));

    const std::string user = unique("certpop");
    fill_maildrop(servers.plain, user, {"Subject: y\r\n\r\nbody\r\n"});
    EXPECT_EQ(fetch(user, row.endpoint, MailSecurity::tls), 1);
    ASSERT_EQ(list.errors.size(), 2u);
    EXPECT_EQ(list.errors[1], "\n\nPOP ERROR\n\n" + expected + "\n\n\n");
    EXPECT_EQ(maildrop_count(servers.plain, user), 1);
    // The refused message is still queued. Left there, it would make the next row find two entries
    // where it expects one.
    std::filesystem::remove_all(scratch.file("spool"));
    std::filesystem::create_directories(scratch.file("spool"));
  }
  EXPECT_FALSE(std::filesystem::exists(scratch.file("mailbox")));
}

TEST_F(TlsInterop, WithoutTheCaFileTheTestCaIsNotTrusted) {
  SmtpSettings s = settings(servers.smtps, MailSecurity::tls);
  s.ca_file.clear();  // the system's store knows nothing of the test CA
  queue("Subject: x\r\n\r\nbody\r\n", unique("sys") + "@dest.example");
  int result = -1;
  EXPECT_EQ(send_round(s, result), 1u);
  ASSERT_EQ(list.errors.size(), 1u);
  // Only the start is compared, as the reason behind it is not what this test is about.
  EXPECT_TRUE(list.errors[0].starts_with("TLS: certificate of 127.0.0.1 not trusted: "))
      << list.errors[0];
}

TEST_F(TlsInterop, HiddenStarttlsEndsTheSessionBeforeAnythingSecret) {
  const std::string rcpt = unique("downgrade") + "@dest.example";
  queue("Subject: x\r\n\r\nbody\r\n", rcpt);
  TlsFaultProxy proxy(servers.starttls, TlsFaultProxy::Fault::hide_upgrade);
  int result = -1;
  EXPECT_EQ(send_round(settings(proxy.address(), MailSecurity::starttls), result), 1u);
  ASSERT_EQ(list.errors.size(), 1u);
  EXPECT_EQ(list.errors[0], "SMTP: the server offers no STARTTLS\n");
  // Taken after the send, since asking for the bytes ends the relay. The copy holds all that the
  // client sent, and as no TLS was started it can be searched as plain text.
  const std::string wire = proxy.client_bytes();
  EXPECT_TRUE(wire.starts_with("EHLO orv.example\r\n")) << wire;
  EXPECT_EQ(wire.find("MAIL FROM"), std::string::npos) << wire;
  expect_no_secret(wire, password);
  EXPECT_TRUE(received(rcpt).empty());

  // Refused STLS: neither the user nor the password goes out.
  const std::string user = unique("stls");
  fill_maildrop(servers.plain, user, {"Subject: y\r\n\r\nbody\r\n"});
  // A second proxy, because each one relays a single connection.
  TlsFaultProxy pop_proxy(servers.plain.pop3, TlsFaultProxy::Fault::hide_upgrade);
  // 13, as for a password that is not accepted, and not the 1 of a lost connection or a bad
  // certificate.
  EXPECT_EQ(fetch(user, pop_proxy.address(), MailSecurity::starttls), 13);
  ASSERT_EQ(list.errors.size(), 2u);
  EXPECT_EQ(list.errors[1],
            "\n\nPOP ERROR\n\nPOP3: the server offers no STLS: -ERR Unknown command: STLS\n\n\n");
  const std::string pop_wire = pop_proxy.client_bytes();
  // Comparing the whole exchange leaves no room for a USER or PASS: STLS must be the first
  // command, and after its refusal only QUIT may follow.
  EXPECT_EQ(pop_wire, "STLS\r\nQUIT\r\n");
  EXPECT_EQ(maildrop_count(servers.plain, user), 1);
}

TEST_F(TlsInterop, RefusedAuthIsReportedAndTheMessageStaysQueued) {
  const std::string rcpt = unique("badauth") + "@dest.example";
  queue("Subject: x\r\n\r\nbody\r\n", rcpt);
  SmtpSettings s = settings(servers.starttls, MailSecurity::starttls);
  // Only the password is wrong, so TLS comes up as usual and the failure is that of AUTH itself.
  s.password = "not-the-password";
  int result = -1;
  EXPECT_EQ(send_round(s, result), 1u);
  ASSERT_EQ(list.errors.size(), 1u);
  EXPECT_EQ(list.errors[0],
            "SMTP: the server refused AUTH: 535 5.7.8 Authentication credentials invalid\n");
  EXPECT_EQ(list.messages.find("not-the-password"), std::string::npos);
  EXPECT_TRUE(received(rcpt).empty());
  EXPECT_FALSE(std::filesystem::exists(scratch.file("folders/failed")));

  // With the right password the next round sends it, once.
  EXPECT_EQ(send_round(settings(servers.starttls, MailSecurity::starttls), result), 0u);
  EXPECT_EQ(result, 0) << list.messages;
  EXPECT_EQ(received(rcpt).size(), 1u);
}

TEST_F(TlsInterop, TlsDroppedInTheMiddleOfAMessage) {
  // Sending: the connection dies while the text goes out; the message stays queued and the
  // next round delivers it exactly once.
  const std::string rcpt = unique("cut") + "@dest.example";
  std::string big = "Subject: big\r\n\r\n";
  while (big.size() < 64 * 1024) big += "a line of text to fill the message with words\r\n";
  queue(big, rcpt);
  int result = -1;
  {
    TlsFaultProxy proxy(servers.smtps, TlsFaultProxy::Fault::cut_from_client, 16 * 1024);
    EXPECT_EQ(send_round(settings(proxy.address(), MailSecurity::tls), result), 1u);
  }
  EXPECT_EQ(result, 1);
  ASSERT_FALSE(list.errors.empty());
  EXPECT_TRUE(received(rcpt).empty());
  EXPECT_EQ(send_round(settings(servers.smtps, MailSecurity::tls), result), 0u);
  ASSERT_EQ(received(rcpt).size(), 1u);
  // Compared inside EXPECT_TRUE so that a failure does not print both 64 KiB texts. `big` already
  // ends in CR LF, so nothing is added to it on the way.
  EXPECT_TRUE(received(rcpt)[0].data == big) << "the text arrived changed";

  // Fetching: cut during the second message; the first is stored once, the second not at all,
  // and the next run (with the ids of what was stored) completes the mailbox without doubles.
  const std::string user = unique("cutpop");
  std::string second = "Subject: second\r\n\r\n";
  while (second.size() < 64 * 1024) second += "more text of the second message, line by line\r\n";
  // The order matters: the short message passes well within the 16 KiB, so it is stored whole
  // before the cut hits the long one.
  fill_maildrop(servers.plain, user, {"Subject: first\r\n\r\nshort\r\n", second});
  const std::string ids = scratch.file("pop3ids");
  {
    TlsFaultProxy proxy(servers.pop3s, TlsFaultProxy::Fault::cut_from_server, 16 * 1024);
    EXPECT_EQ(fetch(user, proxy.address(), MailSecurity::tls, ids), 1);
    // The proxy stood for the server: what it recorded for the proxy's port is the server's.
    orv_test::write_file(ids, ids_moved(orv_test::read_file(ids), proxy.address(), servers.pop3s));
  }
  // The last error, because those of the cut send above are still in the list.
  EXPECT_EQ(list.errors.back(), "\n\nPOP ERROR\n\nNetwork connection lost.\n\n\n");
  std::string box = read_file(scratch.file("mailbox"));
  EXPECT_NE(box.find("Subject: first"), std::string::npos);
  // Not even the header of the cut message may be in the mailbox, or the next run would leave a
  // fragment beside the whole one.
  EXPECT_EQ(box.find("Subject: second"), std::string::npos);
  ASSERT_EQ(fetch(user, servers.pop3s, MailSecurity::tls, ids), 0) << list.messages;
  box = read_file(scratch.file("mailbox"));
  // The first and the last place found are the same if the text occurs once, but also if it does
  // not occur at all, where both are npos. That is why the second message gets the extra check
  // below; the first was already seen in the box before this run.
  EXPECT_EQ(box.find("Subject: first"), box.rfind("Subject: first"));
  EXPECT_EQ(box.find("Subject: second"), box.rfind("Subject: second"));
  EXPECT_NE(box.find("Subject: second"), std::string::npos);
  EXPECT_EQ(maildrop_count(servers.plain, user), 0);
}

// The pop3 program as the reader starts it, with the choices as options.
TEST_F(TlsInterop, Pop3CommandTakesTheChoicesAndLeavesTheTlsErrorInPopErr) {
  const std::string user = unique("cmdtls");
  fill_maildrop(servers.plain, user, {"Subject: cmd\r\n\r\nbody\r\n"});
  // The assignments in front of the program hold for that one command, and a profile in the
  // scratch directory keeps the user's own out of it. The password comes from the environment, so
  // no -p is needed. After the cd, the relative names box, out and err lie in the scratch
  // directory.
  auto run = [&](const std::string& arguments) {
    std::string command = "cd " + scratch.path() + " && ORV_PROFILE=" + scratch.file("WINORV.INI") +
                          " POP3_ERROR_FILE=" + scratch.file("pop.err") +
                          " POP3_PASSWORD=" + password + " " ORV_POP3_PROGRAM " " + arguments +
                          " </dev/null >out 2>err";
    int status = std::system(command.c_str());
    // system() returns a wait status, not the exit code. -1 stands for a shell that did not exit
    // normally and matches none of the expected codes.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(run("-u" + user + " -d --security=tls --ca-file=" + servers.ca_file + " box " +
                servers.unknown_ca),
            1);
  EXPECT_EQ(read_file(scratch.file("pop.err")),
            "\n\nPOP ERROR\n\nTLS: certificate of 127.0.0.1 not trusted: self-signed "
            "certificate\n\n\n");
  EXPECT_EQ(run("-u" + user + " -d --security=starttls --ca-file=" + servers.ca_file + " box " +
                servers.plain.pop3),
            0)
      << read_file(scratch.file("err"));
  // The run before left its error here, so this shows that a successful run removes the old
  // report.
  EXPECT_FALSE(std::filesystem::exists(scratch.file("pop.err")));
  // The mailbox is a text file with LF alone, so the CR LF of the wire must be gone for this to
  // match.
  EXPECT_NE(read_file(scratch.file("box")).find("Subject: cmd\n"), std::string::npos);
  // An unknown value ends the program with 1 instead of falling back to a connection without TLS.
  // The explanation goes to standard output, hence `out` and not `err`.
  EXPECT_EQ(run("--security=bogus box " + servers.plain.pop3), 1);
  EXPECT_NE(read_file(scratch.file("out")).find("--security takes none, starttls or tls"),
            std::string::npos);
}

}  // namespace

}  // namespace orv
