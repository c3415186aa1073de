// The POP3 retriever's STLS and POP3S over a scripted server, its options, and the profile keys
// that choose TLS for the spooler and the reader's fetch.
#include <gtest/gtest.h>

#include <cstdlib>

#include "common/mail_security.h"
#include "spooler/pop3_arguments.h"
#include "spooler/pop3_retriever.h"
#include "spooler/spooler_login.h"
#include "tests/spooler/scripted_transport.h"
#include "tests/support/test_support.h"

namespace {

using orv::MailSecurity;

// Holds what a test checks after run() returns, since the transport and connection are locals of
// that call. The result starts at -1, a value none of the tests expect from retrieve().
struct PopRun {
  int result = -1;
  std::string sent, sent_in_clear;
  std::vector<std::string> tls_starts;
  std::vector<uint16_t> ports;
  RecordingMessageList list;
};

class Pop3TlsTest : public ::testing::Test {
 protected:
  // Builds one command line and plays it against the scripted server. The mailbox and the host
  // must be the last two words, so the extra options go in before them. The host member is read at
  // call time, so a test sets it before calling run() to add a port.
  PopRun run(const std::string& server, std::vector<std::string> options, bool fail_tls = false) {
    ScriptedTransport t(server);
    t.fail_tls = fail_tls;
    PopRun r;
    NetConnection net(t, r.list);
    Pop3Retriever pop(net, r.list);
    std::vector<std::string> words = {"pop3", "-dfann", "-ps3cret"};
    words.insert(words.end(), options.begin(), options.end());
    words.push_back(scratch.file("box"));
    words.push_back(host);
    r.result = pop.retrieve(words);
    r.sent = t.sent;
    // Without a TLS start everything sent went in clear, so the whole traffic is reported;
    // otherwise a plain run could look as if nothing had been exposed.
    r.sent_in_clear = t.tls_starts.empty() ? t.sent : t.sent_in_clear;
    r.tls_starts = t.tls_starts;
    r.ports = t.ports;
    return r;
  }
  orv_test::ScratchDir scratch;
  std::string host = "pop.provider.example";
};

// Replies to USER, PASS, STAT, RETR, DELE and QUIT, in that order; the lone dot ends the message.
// The greeting is left out because its place differs: before the <TLS> mark with STLS, after it
// with POP3S.
const std::string login_and_one =
    "+OK\r\n+OK\r\n+OK 1 20\r\n+OK 20\r\nSubject: a\r\n\r\nbody\r\n.\r\n+OK\r\n+OK bye\r\n";
// The commands that login_and_one answers. DELE comes only after RETR, and the deletion takes
// effect at QUIT, as POP3 has it.
const std::string login_sent = "USER ann\r\nPASS s3cret\r\nSTAT\r\nRETR 1\r\nDELE 1\r\nQUIT\r\n";

TEST_F(Pop3TlsTest, StlsAfterTheGreetingThenTheLogin) {
  // <TLS> marks the point in the script where encryption has to begin. No second greeting follows
  // it: the next reply already belongs to USER. A client waiting for another greeting would take
  // each later reply for the wrong command.
  PopRun r = run("+OK ready\r\n+OK begin TLS\r\n<TLS>" + login_and_one,
                 {"--security=starttls", "--ca-file=/ca.pem"});
  EXPECT_EQ(r.result, 0) << r.list.messages;
  // STLS alone goes in clear, so neither the user name nor the password leaves before TLS has
  // started.
  EXPECT_EQ(r.sent_in_clear, "STLS\r\n");
  EXPECT_EQ(r.sent, "STLS\r\n" + login_sent);
  // Each entry is the host, a space and the CA file. Without a CA file the space remains, as the
  // next test shows. The host carries no port.
  EXPECT_EQ(r.tls_starts, std::vector<std::string>{"pop.provider.example /ca.pem"});
  EXPECT_EQ(r.ports, std::vector<uint16_t>{110});
  std::string box = orv_test::read_file(scratch.file("box"));
  // The stored text has LF line ends and lacks the final dot of the RETR reply.
  EXPECT_TRUE(box.starts_with("From mailer-daemon ")) << box;
  EXPECT_TRUE(box.ends_with("\nSubject: a\n\nbody\n")) << box;  // stored as with plain POP3
}

TEST_F(Pop3TlsTest, ImplicitTlsByOptionOrByPort995) {
  // The mark stands before the greeting, so even the greeting is read through TLS and
  // sent_in_clear must be empty. No STLS is sent.
  PopRun by_option = run("<TLS>+OK ready\r\n" + login_and_one, {"--security=tls"});
  EXPECT_EQ(by_option.result, 0) << by_option.list.messages;
  EXPECT_EQ(by_option.sent_in_clear, "");
  EXPECT_EQ(by_option.ports, std::vector<uint16_t>{995});
  EXPECT_EQ(by_option.tls_starts, std::vector<std::string>{"pop.provider.example "});

  // No option is given here: the port in the host word alone turns TLS on.
  host = "pop.provider.example:995";
  PopRun by_port = run("<TLS>+OK ready\r\n" + login_and_one, {});
  EXPECT_EQ(by_port.result, 0);
  EXPECT_EQ(by_port.tls_starts.size(), 1u);
  EXPECT_EQ(by_port.sent_in_clear, "");

  // Plain stays plain, also on another port.
  host = "pop.provider.example:1110";
  PopRun plain = run("+OK ready\r\n" + login_and_one, {});
  EXPECT_EQ(plain.result, 0);
  EXPECT_TRUE(plain.tls_starts.empty());
  EXPECT_EQ(plain.sent, login_sent);
}

// When TLS cannot be had, the session ends before USER and PASS. A refused STLS leaves a working
// connection, so QUIT is still sent and the result is 13. A certificate failure gives 1 and sends
// nothing more, not even QUIT.
TEST_F(Pop3TlsTest, NoUpgradeNoLogin) {
  struct {
    const char* name;
    std::string server;
    std::vector<std::string> options;
    bool fail_tls;
    int result;
    std::string error;
    std::string sent;
  } rows[] = {
      {"STLS refused",
       "+OK ready\r\n-ERR unknown command\r\n+OK bye\r\n",
       {"--security=starttls"},
       false,
       13,
       "POP3: the server offers no STLS: -ERR unknown command\n",
       "STLS\r\nQUIT\r\n"},
      {"certificate after STLS",
       "+OK ready\r\n+OK go\r\n",
       {"--security=starttls"},
       true,
       1,
       "TLS: certificate of pop.provider.example not trusted: scripted\n",
       "STLS\r\n"},
      {"certificate of POP3S",
       "<TLS>+OK ready\r\n",
       {"--security=tls"},
       true,
       1,
       "TLS: certificate of pop.provider.example not trusted: scripted\n",
       ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    PopRun r = run(row.server, row.options, row.fail_tls);
    EXPECT_EQ(r.result, row.result);
    // Must be an ASSERT, because the next line indexes the first error.
    ASSERT_EQ(r.list.errors.size(), 1u);
    EXPECT_EQ(r.list.errors[0], "\n\nPOP ERROR\n\n" + row.error + "\n\n");
    EXPECT_EQ(r.sent, row.sent);
    // Asks only that no message reached the box, not whether the box was created.
    EXPECT_EQ(orv_test::read_file(scratch.file("box")).find("Subject"), std::string::npos);
  }
}

TEST(Pop3TlsArguments, LongOptions) {
  Pop3Arguments args;
  std::string problem;
  // The parser returns 1 on success and 0 with a text in problem. Long options may stand between
  // short ones, and the value is matched without regard to case: STARTTLS gives starttls.
  ASSERT_EQ(pop3_parse_arguments({"pop3", "-d", "--security=STARTTLS", "--ca-file=/etc/ca.pem",
                                  "-uann", "box", "host"},
                                 args, problem),
            1);
  EXPECT_EQ(args.security, MailSecurity::starttls);
  EXPECT_EQ(args.ca_file, "/etc/ca.pem");
  EXPECT_EQ(args.user, "ann");
  EXPECT_EQ(args.mailbox, "box");
  // "ssl" is no synonym for tls; an unknown value fails the parse instead of falling back to
  // plain.
  EXPECT_EQ(pop3_parse_arguments({"pop3", "--security=ssl", "box", "host"}, args, problem), 0);
  EXPECT_EQ(problem, "pop3: --security takes none, starttls or tls\n");

  // The password is blanked wherever it stands, also after a long option.
  char w0[] = "pop3", w1[] = "--security=tls", w2[] = "-p", w3[] = "hidden", w4[] = "box",
       w5[] = "host";
  // The words are writable arrays because the blanking overwrites the characters in place. Here
  // the password is a word of its own after -p, and the six letters of "hidden" become six x.
  char* argv[] = {w0, w1, w2, w3, w4, w5};
  blank_password_arguments(6, argv);
  EXPECT_STREQ(w3, "xxxxxx");
  EXPECT_STREQ(w1, "--security=tls");
}

// Points ORV_PROFILE at a file in the scratch directory for each test, and unsets it afterwards so
// that later tests do not look for a file that is gone.
class MailSecurityProfile : public ::testing::Test {
 protected:
  void SetUp() override { setenv("ORV_PROFILE", scratch.file("WINORV.INI").c_str(), 1); }
  void TearDown() override { unsetenv("ORV_PROFILE"); }
  // Replaces the whole profile, so keys from an earlier call do not linger. The keys go under
  // [ann] and need their own line ends.
  void profile(const std::string& keys) {
    orv_test::write_file(scratch.file("WINORV.INI"), "[ann]\nMailHost=pop.example\n" + keys);
  }
  orv_test::ScratchDir scratch;
};

TEST_F(MailSecurityProfile, KeysAndWhatTheyPassOn) {
  profile(
      "SmtpHost=smtp.example:587\nPopSecurity=TLS\nSmtpSecurity=starttls\nSmtpUser=ann@example\n"
      "CAFile=/home/ann/ca.pem\nSmtpAuth=plaintext\n");
  SpoolerLoginState login;
  login.user = "ann";
  login.password = "pw";
  login.mail_host = "pop.example";
  login.home_dir = "/home/ann";
  std::string problem;
  // Fills only the security part of the login; user, password, host and home directory were set by
  // hand above.
  ASSERT_EQ(orv::read_mail_security("ann", login.security, problem), 1) << problem;
  EXPECT_EQ(login.security.smtp_host, "smtp.example:587");
  EXPECT_EQ(login.security.pop_security, MailSecurity::tls);
  EXPECT_EQ(login.security.smtp_security, MailSecurity::starttls);
  EXPECT_EQ(login.security.smtp_auth, orv::SmtpAuthUse::plaintext);

  // The words have the same order as a typed pop3 command: options first, then mailbox and host.
  // The mailbox is the home directory and the user joined by a backslash, and the password follows
  // -p as a separate word.
  EXPECT_EQ(
      spooler_fetch_words(login),
      (std::vector<std::string>{"pop3", "-dfann", "-p", "pw", "--security=tls",
                                "--ca-file=/home/ann/ca.pem", "/home/ann\\ann", "pop.example"}));
  // The relay login takes its name from SmtpUser but its password from the spooler login. The one
  // CAFile serves both POP3 and SMTP, and the relay keeps its port.
  SmtpSettings smtp = spooler_smtp_settings(login);
  EXPECT_EQ(smtp.relay, "smtp.example:587");
  EXPECT_EQ(smtp.user, "ann@example");
  EXPECT_EQ(smtp.password, "pw");
  EXPECT_EQ(smtp.ca_file, "/home/ann/ca.pem");
}

TEST_F(MailSecurityProfile, NoKeysMeansThePlainWayAndBadValuesAreRefused) {
  profile("");
  orv::MailSecuritySettings s;
  std::string problem;
  // Missing keys are no error. The security values stay unset, which is not the same as a written
  // "none", and therefore no option word is passed to the fetch.
  ASSERT_EQ(orv::read_mail_security("ann", s, problem), 1);
  EXPECT_FALSE(s.pop_security);
  EXPECT_FALSE(s.smtp_security);
  EXPECT_TRUE(s.smtp_host.empty());
  EXPECT_TRUE(orv::pop3_security_options(s).empty());

  const std::pair<std::string, std::string> bad[] = {
      {"PopSecurity=ssl\n",
       "PopSecurity of ann in WINORV.INI is \"ssl\": it must be none, starttls or tls"},
      {"SmtpSecurity=yes\n",
       "SmtpSecurity of ann in WINORV.INI is \"yes\": it must be none, starttls or tls"},
      {"SmtpAuth=always\n",
       "SmtpAuth of ann in WINORV.INI is \"always\": it must be tls, plaintext or never"},
  };
  // Each pass rewrites the profile with one bad key. The message has to name the key, the user and
  // the value, so that the line can be found and corrected.
  for (const auto& [keys, message] : bad) {
    profile(keys);
    EXPECT_EQ(orv::read_mail_security("ann", s, problem), 0) << keys;
    EXPECT_EQ(problem, message);
  }
}

TEST(MailSecurity, PortsAndWhatAPortImplies) {
  // The second argument is the port that means TLS from the first byte. It has to be named in the
  // host: "pop.example" without a port gives none, although 995 was passed.
  EXPECT_EQ(orv::implied_security("pop.example:995", 995), MailSecurity::tls);
  EXPECT_EQ(orv::implied_security("pop.example", 995), MailSecurity::none);
  EXPECT_EQ(orv::implied_security("pop.example:110", 995), MailSecurity::none);
  EXPECT_EQ(orv::implied_security("smtp.example:465", 465), MailSecurity::tls);
  // STARTTLS begins in clear, so it keeps the plain port 110 and does not move to 995.
  EXPECT_EQ(orv::default_pop3_port(MailSecurity::starttls), 110);
  EXPECT_EQ(orv::default_smtp_port(MailSecurity::none), 25);
}

}  // namespace
