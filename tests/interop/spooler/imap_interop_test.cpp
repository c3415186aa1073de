// IMAP retrieval against the real Dovecot of scripts/servers (IMAPS and STARTTLS, the test CA):
// what is stored is what Python's imaplib reads from the same folder and what the POP3
// retriever stores of the same messages; cut sessions, killed runs, keep mode and a changed
// UIDVALIDITY neither lose nor double a message.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

#include "spooler/imap_retriever.h"
#include "spooler/pop3_retriever.h"
#include "spooler/socket_transport.h"
#include "tests/interop/spooler/interop_servers.h"
#include "tests/interop/spooler/tls_fault_proxy.h"
#include "tests/spooler/scripted_transport.h"
#include "tests/support/test_support.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using orv_test::read_file;
using orv_test::write_file;

std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string unique(const std::string& stem) {
  static int n = 0;
  return stem + std::to_string(::getpid()) + "x" + std::to_string(std::rand() % 100000) + "n" +
         std::to_string(++n);
}

// The mailbox with the dates of its separator lines blotted out.
std::string without_dates(std::string box) {
  const std::string from = "From mailer-daemon ";
  for (size_t at = 0; (at = box.find(from, at)) != std::string::npos; at += from.size()) {
    if (at != 0 && box[at - 1] != '\n') continue;
    size_t end = box.find('\n', at);
    box.replace(at + from.size(), end - at - from.size(), "DATE");
  }
  return box;
}

// The UIDVALIDITY of the first record of an imapids file.
std::string validity_of(const std::string& ids) {
  size_t tab = ids.find('\t');
  return tab == std::string::npos ? "" : ids.substr(tab + 1, ids.find('\t', tab + 1) - tab - 1);
}

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
  return n;
}

// Reads every message of INBOX with Python's imaplib (read-only, BODY.PEEK[]) and writes them
// to OUT, each as its length on a line and its bytes.
const char* const imaplib_script = R"py(
import imaplib, ssl, sys
host, port, mode, ca, user, pw, out = sys.argv[1:8]
ctx = ssl.create_default_context(cafile=ca)
if mode == "tls":
    m = imaplib.IMAP4_SSL(host, int(port), ssl_context=ctx)
else:
    m = imaplib.IMAP4(host, int(port))
    m.starttls(ssl_context=ctx)
m.login(user, pw)
m.select("INBOX", readonly=True)
typ, data = m.uid("SEARCH", None, "ALL")
with open(out, "wb") as f:
    for uid in data[0].split():
        typ, d = m.uid("FETCH", uid, "(BODY.PEEK[])")
        body = d[0][1]
        f.write(b"%d\n" % len(body) + body)
m.logout()
)py";

// What the mailbox should hold for messages read raw: CR LF or LF ends a line, a "From " line
// is quoted, the last line ends, each message behind a separator.
std::string expected_mailbox(const std::string& dump) {
  std::string box;
  size_t at = 0;
  while (at < dump.size()) {
    size_t nl = dump.find('\n', at);
    size_t len = std::stoul(dump.substr(at, nl - at));
    std::string body = dump.substr(nl + 1, len);
    at = nl + 1 + len;
    box += "From mailer-daemon DATE\n";
    size_t p = 0;
    while (p < body.size()) {
      size_t e = body.find('\n', p);
      std::string line = body.substr(p, e == std::string::npos ? std::string::npos : e - p);
      p = e == std::string::npos ? body.size() : e + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.starts_with("From ") || line.starts_with("\x01\x01")) box += ">";
      box += line + "\n";
    }
  }
  return box;
}

// Messages with what tends to go wrong: From_ lines and dots, no final line end, bare LF, bare
// CR, 8-bit bytes and a long line, two control-A bytes, and one large message.
std::vector<std::string> awkward_messages(const std::string& tag) {
  std::string large = "Subject: large " + tag + "\r\n\r\n";
  while (large.size() < 300 * 1024) large += "a line of the large message, over and over\r\n";
  return {
      "From: a@b\r\nSubject: one " + tag +
          "\r\n\r\nFrom the start\r\n>From quoted\r\n.\r\n..two\r\nend\r\n",
      "Subject: two " + tag + "\r\n\r\nno final newline",
      "Subject: three " + tag + "\n\nunix\nlines\n",
      "Subject: four " + tag + "\r\n\r\nbare\rcr\r\n",
      "Subject: five " + tag + "\r\n\r\n\xc3\xa9" + std::string(3000, 'x') + "\r\n",
      "Subject: six " + tag + "\r\n\r\n\x01\x01 not a separator\r\n",
      large,
  };
}

class ImapInterop : public ::testing::Test {
 protected:
  void SetUp() override {
    ORV_REQUIRE_SERVERS(servers);
    imap = env("ORV_TEST_IMAP");
    imaps = env("ORV_TEST_IMAPS");
    ca_file = env("ORV_TEST_CA_FILE");
    pop3s = env("ORV_TEST_POP3S");
    if (imap.empty() || imaps.empty() || ca_file.empty()) {
      if (orv_test::running_in_ci()) FAIL() << "IMAP test servers missing in CI";
      GTEST_SKIP() << "no IMAP test server: scripts/servers start";
    }
    box = scratch.file("mailbox");
    ids = scratch.file("imapids");
  }

  Pop3Arguments arguments(const std::string& user, const std::string& host, MailSecurity security,
                          bool keep) const {
    Pop3Arguments a;
    a.user = user;
    a.password = servers.pop3_password;
    a.mailbox = box;
    a.host = host;
    a.security = security;
    a.ca_file = ca_file;
    a.imap = true;
    a.delete_after = !keep;
    return a;
  }

  int fetch(const std::string& user, const std::string& host, MailSecurity security,
            bool keep = false) {
    SocketTransport transport;
    NetConnection net(transport, list);
    ImapRetriever retriever(net, list);
    retriever.remember_uids_in(ids);
    return retriever.retrieve_parsed(arguments(user, host, security, keep));
  }

  std::string imaplib_dump(const std::string& user, const std::string& host, const char* mode) {
    const std::string script = scratch.file("read.py"), out = scratch.file("dump");
    write_file(script, imaplib_script);
    const size_t colon = host.rfind(':');
    const std::string command = "/usr/bin/python3 " + script + " " + host.substr(0, colon) + " " +
                                host.substr(colon + 1) + " " + mode + " " + ca_file + " " + user +
                                " " + servers.pop3_password + " " + out;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return read_file(out);
  }

  InteropServers servers;
  std::string imap, imaps, ca_file, pop3s, box, ids;
  orv_test::ScratchDir scratch;
  RecordingMessageList list;
};

TEST_F(ImapInterop, StoresWhatImaplibReadsAndWhatPop3Stores) {
  struct Row {
    const char* name;
    std::string host;
    MailSecurity security;
    const char* mode;
  } rows[] = {
      {"IMAPS", imaps, MailSecurity::tls, "tls"},
      {"STARTTLS", imap, MailSecurity::starttls, "starttls"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string user = unique("imapbytes");
    const std::vector<std::string> messages = awkward_messages(user);
    fill_maildrop(servers, user, messages);
    fs::remove(box);
    const std::string dump = imaplib_dump(user, row.host, row.mode);
    ASSERT_EQ(fetch(user, row.host, row.security), 0) << list.messages;
    const std::string fetched = read_file(box);
    EXPECT_TRUE(without_dates(fetched) == expected_mailbox(dump))
        << "the mailbox differs from what imaplib read";
    EXPECT_EQ(maildrop_count(servers, user), 0);

    // The same messages fetched by POP3 give the same mailbox.
    const std::string pop_user = unique("popbytes");
    fill_maildrop(servers, pop_user, messages);
    fs::remove(box);
    SocketTransport transport;
    NetConnection net(transport, list);
    Pop3Retriever pop(net, list);
    ASSERT_EQ(pop.retrieve({"pop3", "-df" + pop_user, "-p" + servers.pop3_password,
                            "--security=tls", "--ca-file=" + ca_file, box, pop3s}),
              0)
        << list.messages;
    EXPECT_TRUE(without_dates(read_file(box)) == without_dates(fetched))
        << "POP3 and IMAP stored the same messages differently";
  }
  EXPECT_TRUE(list.errors.empty()) << list.messages;
}

TEST_F(ImapInterop, KeepTwiceFetchesNothingTheSecondTimeAndAChangedUidValidityNothingTwice) {
  const std::string user = unique("imapkeep");
  fill_maildrop(servers, user,
                {"Message-ID: <k1@orv>\r\nSubject: k1\r\n\r\none\r\n",
                 "Message-ID: <k2@orv>\r\nSubject: k2\r\n\r\ntwo\r\n"});
  ASSERT_EQ(fetch(user, imaps, MailSecurity::tls, true), 0) << list.messages;
  const std::string first = read_file(box);
  EXPECT_EQ(count(first, "Subject: k"), 2u);
  ASSERT_EQ(fetch(user, imaps, MailSecurity::tls, true), 0) << list.messages;
  EXPECT_EQ(read_file(box), first);
  EXPECT_EQ(maildrop_count(servers, user), 2);

  // Dovecot forgets its UIDs: the folder comes back under a new UIDVALIDITY, with one message
  // more. Only that one is stored.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // UIDVALIDITY counts seconds
  const fs::path maildir = fs::path(servers.pop3_homes) / user / "Maildir";
  for (const auto& entry : fs::directory_iterator(maildir))
    if (entry.path().filename().string().starts_with("dovecot")) fs::remove_all(entry.path());
  fill_maildrop(servers, user, {"Message-ID: <k3@orv>\r\nSubject: k3\r\n\r\nthree\r\n"});
  const std::string before = read_file(ids);
  ASSERT_EQ(fetch(user, imaps, MailSecurity::tls, true), 0) << list.messages;
  EXPECT_NE(validity_of(read_file(ids)), validity_of(before)) << "the UIDVALIDITY stayed";
  const std::string third = read_file(box);
  EXPECT_EQ(third.substr(0, first.size()), first);
  EXPECT_EQ(count(third, "Subject: k"), 3u) << third;
  EXPECT_EQ(count(third, "Subject: k3"), 1u);

  // Without keep, what is already stored is deleted and nothing is stored again.
  ASSERT_EQ(fetch(user, imaps, MailSecurity::tls, false), 0) << list.messages;
  EXPECT_EQ(read_file(box), third);
  EXPECT_EQ(maildrop_count(servers, user), 0);
}

// IDLE: after a fetch the session waits in IDLE; a message delivered meanwhile is announced
// within seconds and fetched on the same session, which idles again.
TEST_F(ImapInterop, IdleAnnouncesNewMailWithinSeconds) {
  const std::string user = unique("imapidle");
  fill_maildrop(servers, user, {"Subject: before idle\r\n\r\none\r\n"});
  SocketTransport transport;
  NetConnection net(transport, list);
  ImapRetriever retriever(net, list);
  retriever.remember_uids_in(ids);
  retriever.allow_idle(true);
  ASSERT_EQ(retriever.retrieve_parsed(arguments(user, imaps, MailSecurity::tls, false)), 0)
      << list.messages;
  ASSERT_TRUE(retriever.idling());
  EXPECT_FALSE(retriever.idle_news());

  fill_maildrop(servers, user, {"Subject: while idling\r\n\r\ntwo\r\n"});
  const auto delivered = std::chrono::steady_clock::now();
  bool told = false;
  while (!told && std::chrono::steady_clock::now() - delivered < std::chrono::seconds(20)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    told = retriever.idle_news();
  }
  ASSERT_TRUE(told) << "no news in 20 seconds";
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - delivered);
  std::printf("IDLE announced the new message after %lld ms\n",
              static_cast<long long>(waited.count()));
  ASSERT_EQ(retriever.resume(), 0) << list.messages;
  EXPECT_TRUE(retriever.idling());
  const std::string stored = read_file(box);
  EXPECT_EQ(count(stored, "Subject: before idle\n"), 1u);
  EXPECT_EQ(count(stored, "Subject: while idling\n"), 1u);
  EXPECT_EQ(maildrop_count(servers, user), 0);
  // A fetch asked for at once, before the server has looked at the folder again, still sees a
  // message delivered just now.
  fill_maildrop(servers, user, {"Subject: just now\r\n\r\nthree\r\n"});
  ASSERT_EQ(retriever.resume(), 0) << list.messages;
  EXPECT_EQ(count(read_file(box), "Subject: just now\n"), 1u);
  retriever.stop_idle();
  EXPECT_FALSE(retriever.idling());
}

// Keep days: a kept message that came to the server (its INTERNALDATE, here the maildir file's
// time) before the limit goes once it is stored; a newer one stays.
TEST_F(ImapInterop, KeptMessagesPastTheirDaysAreExpunged) {
  const std::string user = unique("imapdays");
  fill_maildrop(servers, user,
                {"Message-ID: <d1@orv>\r\nSubject: d-old\r\n\r\nold\r\n",
                 "Message-ID: <d2@orv>\r\nSubject: d-new\r\n\r\nnew\r\n"});
  const fs::path fresh = fs::path(servers.pop3_homes) / user / "Maildir" / "new";
  for (const auto& entry : fs::directory_iterator(fresh))
    if (read_file(entry.path().string()).find("d-old") != std::string::npos)
      fs::last_write_time(entry.path(),
                          fs::file_time_type::clock::now() - std::chrono::hours(24 * 60));
  SocketTransport transport;
  NetConnection net(transport, list);
  ImapRetriever retriever(net, list);
  retriever.remember_uids_in(ids);
  Pop3Arguments a = arguments(user, imaps, MailSecurity::tls, true);
  a.keep_days = 30;
  ASSERT_EQ(retriever.retrieve_parsed(a), 0) << list.messages;
  const std::string stored = read_file(box);
  EXPECT_EQ(count(stored, "Subject: d-old\n"), 1u);
  EXPECT_EQ(count(stored, "Subject: d-new\n"), 1u);
  EXPECT_EQ(maildrop_count(servers, user), 1);
  // The one left is not fetched again.
  ASSERT_EQ(retriever.retrieve_parsed(a), 0) << list.messages;
  EXPECT_EQ(read_file(box), stored);
  EXPECT_EQ(maildrop_count(servers, user), 1);
}

// POP3 keep mode: the messages stay on the server, and a second run fetches none of them again.
TEST_F(ImapInterop, Pop3KeepTwiceFetchesNothingTheSecondTime) {
  const std::string user = unique("popkeep");
  fill_maildrop(servers, user, {"Subject: p1\r\n\r\none\r\n", "Subject: p2\r\n\r\ntwo\r\n"});
  auto pop_fetch = [&](std::vector<std::string> options) {
    SocketTransport transport;
    NetConnection net(transport, list);
    Pop3Retriever pop(net, list);
    pop.remember_ids_in(scratch.file("pop3ids"));
    std::vector<std::string> words = {"pop3", "-df" + user, "-p" + servers.pop3_password,
                                      "--security=tls", "--ca-file=" + ca_file};
    words.insert(words.end(), options.begin(), options.end());
    words.push_back(box);
    words.push_back(pop3s);
    return pop.retrieve(words);
  };
  ASSERT_EQ(pop_fetch({"--keep"}), 0) << list.messages;
  const std::string first = read_file(box);
  EXPECT_EQ(count(first, "Subject: p"), 2u);
  EXPECT_EQ(maildrop_count(servers, user), 2);
  ASSERT_EQ(pop_fetch({"--keep"}), 0) << list.messages;
  EXPECT_EQ(read_file(box), first);
  EXPECT_EQ(maildrop_count(servers, user), 2);
  // Without --keep the kept messages are deleted, not stored again.
  ASSERT_EQ(pop_fetch({}), 0) << list.messages;
  EXPECT_EQ(read_file(box), first);
  EXPECT_EQ(maildrop_count(servers, user), 0);
}

// The session cut at many points of its way, from either side: the cut run stores some
// messages whole or none, the run after it the rest; nothing is lost or doubled.
TEST_F(ImapInterop, SessionsCutAtEveryStage) {
  std::vector<std::string> messages;
  for (int i = 0; i < 12; ++i) {
    std::string m = "Message-ID: <c" + std::to_string(i) + "@orv>\r\nSubject: cut " +
                    std::to_string(i) + "\r\n\r\n";
    while (m.size() < static_cast<size_t>(2000 + i * 1500)) m += "a line in a cut session\r\n";
    messages.push_back(m);
  }
  struct Cut {
    TlsFaultProxy::Fault fault;
    size_t bytes;
  };
  std::vector<Cut> cuts;
  // From the server some 130 KB in all (greeting, login, the messages, the last answers).
  for (size_t bytes : {200, 900, 1500, 2500, 4000, 9000, 20000, 40000, 70000, 100000, 125000})
    cuts.push_back({TlsFaultProxy::Fault::cut_from_server, bytes});
  // What the client sends in a whole session, measured through a proxy that cuts nothing.
  size_t client_total = 0;
  {
    const std::string user = unique("imapcut");
    fill_maildrop(servers, user, messages);
    TlsFaultProxy proxy(imaps, TlsFaultProxy::Fault::cut_from_client, SIZE_MAX);
    ASSERT_EQ(fetch(user, proxy.address(), MailSecurity::tls), 0) << list.messages;
    client_total = proxy.client_bytes().size();
  }
  for (size_t part = 1; part < 8; ++part)
    cuts.push_back({TlsFaultProxy::Fault::cut_from_client, client_total * part / 8});
  int cut_runs_failed = 0;
  for (const Cut& cut : cuts) {
    SCOPED_TRACE(
        std::string(cut.fault == TlsFaultProxy::Fault::cut_from_server ? "server" : "client") +
        " bytes " + std::to_string(cut.bytes));
    const std::string user = unique("imapcut");
    fill_maildrop(servers, user, messages);
    fs::remove(box);
    {
      TlsFaultProxy proxy(imaps, cut.fault, cut.bytes);
      if (fetch(user, proxy.address(), MailSecurity::tls) != 0) ++cut_runs_failed;
    }
    ASSERT_EQ(fetch(user, imaps, MailSecurity::tls), 0) << list.messages;
    const std::string stored = read_file(box);
    for (int i = 0; i < 12; ++i)
      EXPECT_EQ(count(stored, "Subject: cut " + std::to_string(i) + "\n"), 1u) << i;
    EXPECT_EQ(count(stored, "From mailer-daemon "), 12u);
    EXPECT_EQ(maildrop_count(servers, user), 0);
  }
  // A cut in the last bytes of LOGOUT may leave a run that did all it had to.
  EXPECT_GE(cut_runs_failed, static_cast<int>(cuts.size()) - 2) << "the cuts did not cut";
}

// The pop3 program killed at random moments of IMAP fetches: after a last whole run every
// message is in the mailbox once, whole.
TEST_F(ImapInterop, KilledAtRandomMomentsNothingLostOrDoubled) {
  const std::string user = unique("imapkill");
  const int total = 1500;
  std::vector<std::string> messages;
  for (int i = 0; i < total; ++i) {
    std::string m = "Message-ID: <q" + std::to_string(i) + "@orv>\r\nSubject: kill " +
                    std::to_string(i) + "\r\n\r\n";
    while (m.size() < static_cast<size_t>(1000 + (i * 7919) % 30000)) m += "text of a message\r\n";
    m += "end " + std::to_string(i) + "\r\n";
    messages.push_back(m);
  }
  fill_maildrop(servers, user, messages);
  const std::string profile = scratch.file("WINORV.INI");
  auto run = [&](int kill_after_ms) {
    pid_t pid = fork();
    if (pid == 0) {
      setenv("ORV_PROFILE", profile.c_str(), 1);
      setenv("POP3_PASSWORD", servers.pop3_password.c_str(), 1);
      if (chdir(scratch.path().c_str()) != 0) _exit(99);
      const std::string user_word = "-df" + user, ca = "--ca-file=" + ca_file;
      execl(ORV_POP3_PROGRAM, "pop3", user_word.c_str(), "--protocol=imap", "--security=tls",
            ca.c_str(), box.c_str(), imaps.c_str(), static_cast<char*>(nullptr));
      _exit(98);
    }
    if (kill_after_ms >= 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(kill_after_ms));
      kill(pid, SIGKILL);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
  };
  // How long a whole run takes here, on a copy of the messages.
  const std::string real_box = box;
  box = scratch.file("calibration");
  const std::string copy = unique("imapkillcopy");
  fill_maildrop(servers, copy, messages);
  auto start = std::chrono::steady_clock::now();
  {
    SocketTransport transport;
    NetConnection net(transport, list);
    ImapRetriever retriever(net, list);
    ASSERT_EQ(retriever.retrieve_parsed(arguments(copy, imaps, MailSecurity::tls, false)), 0);
  }
  const int whole_ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                            std::chrono::steady_clock::now() - start)
                                            .count()) +
                       1;
  box = real_box;
  std::mt19937 random(20270103);
  int killed = 0;
  for (int trial = 0; trial < 16 && maildrop_count(servers, user) > 0; ++trial) {
    int status = run(static_cast<int>(random() % (whole_ms / 4 + 1)));
    if (WIFSIGNALED(status)) ++killed;
    // A kill between making the dot-lock and writing the pid into it leaves an empty one,
    // which the lock takes for a live holder for minutes: that belongs to the lock, not to
    // what is stored, so it goes here.
    std::error_code ec;
    if (fs::exists(box + ".lock") && fs::file_size(box + ".lock", ec) == 0)
      fs::remove(box + ".lock");
  }
  EXPECT_GT(killed, 3) << "the runs ended before they could be killed (a run takes " << whole_ms
                       << " ms)";
  int status = run(-1);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << read_file(scratch.file("pop.err"));
  const std::string stored = read_file(box);
  for (int i = 0; i < total; ++i) {
    const std::string subject = "Subject: kill " + std::to_string(i) + "\n";
    ASSERT_EQ(count(stored, subject), 1u) << i;
    // Whole: its last line follows its subject.
    size_t at = stored.find(subject);
    size_t next = stored.find("From mailer-daemon ", at);
    EXPECT_NE(stored.substr(at, next - at).find("end " + std::to_string(i) + "\n"),
              std::string::npos)
        << i;
  }
  EXPECT_EQ(count(stored, "From mailer-daemon "), static_cast<size_t>(total));
  EXPECT_EQ(maildrop_count(servers, user), 0);
}

// OAuth 2.0 against Dovecot's oauth2 passdb and the introspection endpoint of scripts/servers,
// which accepts one token for one user.
class ImapOAuthInterop : public ImapInterop {
 protected:
  void SetUp() override {
    ImapInterop::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    oauth_user = env("ORV_TEST_OAUTH_USER");
    token_file = env("ORV_TEST_OAUTH_TOKEN_FILE");
    if (oauth_user.empty() || token_file.empty()) {
      if (orv_test::running_in_ci()) FAIL() << "OAuth test endpoint missing in CI";
      GTEST_SKIP() << "no OAuth test endpoint: scripts/servers start";
    }
    token = read_file(token_file);
    token = token.substr(0, token.find('\n'));
    // The one user of the endpoint: its maildrop starts empty for each test.
    fs::remove_all(fs::path(servers.pop3_homes) / oauth_user / "Maildir");
  }
  // A token helper as a user would write one: it counts its runs, and prints the tokens of
  // `tokens` in turn (the last one again and again).
  std::string helper(const std::vector<std::string>& tokens, const std::string& delay = "0") {
    const std::string script = scratch.file("token-helper");
    std::string text = "#!/bin/sh\nn=$(cat " + scratch.file("runs") + " 2>/dev/null || echo 0)\n" +
                       "n=$((n+1)); echo $n > " + scratch.file("runs") + "\nsleep " + delay + "\n";
    for (size_t i = 0; i < tokens.size(); ++i) {
      const std::string line = tokens[i] == "GOOD" ? "head -1 " + token_file : "echo " + tokens[i];
      text += (i + 1 < tokens.size()
                   ? "[ $n = " + std::to_string(i + 1) + " ] && { " + line + "; exit 0; }\n"
                   : line + "\n");
    }
    write_file(script, text);
    fs::permissions(script, fs::perms::owner_all);
    return script;
  }
  int runs() {
    std::string n = read_file(scratch.file("runs"));
    return n.empty() ? 0 : std::stoi(n);
  }
  int oauth_fetch(const std::string& command) {
    SocketTransport transport;
    NetConnection net(transport, list);
    ImapRetriever retriever(net, list);
    retriever.remember_uids_in(ids);
    Pop3Arguments a = arguments(oauth_user, imaps, MailSecurity::tls, false);
    a.password.reset();
    a.oauth_command = command;
    return retriever.retrieve_parsed(a);
  }
  void signs_in_and_refreshes();
  void refused_is_reported();
  void on_no_command_line();
  void pop3_xoauth2();
  std::string oauth_user, token_file, token;
};

// The endpoint has one user, whose maildrop every case uses: the cases run in turn in one test,
// so that parallel tests do not share it.
TEST_F(ImapOAuthInterop, TokenRefreshRefusalAndCommandLines) {
  SCOPED_TRACE("signs in, and a stale token is fetched once more");
  signs_in_and_refreshes();
  if (HasFatalFailure()) return;
  SCOPED_TRACE("a refused token is reported");
  fs::remove(scratch.file("runs"));
  list = RecordingMessageList{};
  refused_is_reported();
  if (HasFatalFailure()) return;
  SCOPED_TRACE("on no command line");
  fs::remove(scratch.file("runs"));
  fs::remove(box);
  on_no_command_line();
  if (HasFatalFailure()) return;
  SCOPED_TRACE("POP3 with AUTH XOAUTH2");
  fs::remove(scratch.file("runs"));
  fs::remove(box);
  list = RecordingMessageList{};
  pop3_xoauth2();
}

void ImapOAuthInterop::pop3_xoauth2() {
  fill_maildrop(servers, oauth_user, {"Subject: over pop3\r\n\r\nhello\r\n"});
  auto pop_fetch = [&](const std::string& command) {
    SocketTransport transport;
    NetConnection net(transport, list);
    Pop3Retriever pop(net, list);
    return pop.retrieve({"pop3", "-df" + oauth_user, "--security=tls", "--ca-file=" + ca_file,
                         "--oauth-command=" + command, box, pop3s});
  };
  EXPECT_EQ(pop_fetch(helper({"orv-token-wrong"})), 13);
  EXPECT_EQ(runs(), 2);
  ASSERT_FALSE(list.errors.empty());
  EXPECT_NE(list.errors.back().find("OAuth: the token for " + oauth_user + " was refused."),
            std::string::npos)
      << list.errors.back();
  fs::remove(scratch.file("runs"));
  ASSERT_EQ(pop_fetch(helper({"orv-token-expired", "GOOD"})), 0) << list.messages;
  EXPECT_EQ(runs(), 2);
  EXPECT_NE(read_file(box).find("Subject: over pop3\n"), std::string::npos);
  EXPECT_EQ(maildrop_count(servers, oauth_user), 0);
  EXPECT_EQ(list.messages.find(token), std::string::npos);
}

void ImapOAuthInterop::signs_in_and_refreshes() {
  fill_maildrop(servers, oauth_user, {"Subject: with a token\r\n\r\nhello\r\n"});
  ASSERT_EQ(oauth_fetch(helper({"GOOD"})), 0) << list.messages;
  EXPECT_EQ(runs(), 1);
  EXPECT_NE(read_file(box).find("Subject: with a token\n"), std::string::npos);
  EXPECT_EQ(maildrop_count(servers, oauth_user), 0);

  // The first token has run out: the command runs once more and its new token signs in.
  fs::remove(scratch.file("runs"));
  fill_maildrop(servers, oauth_user, {"Subject: after a refresh\r\n\r\nhello\r\n"});
  ASSERT_EQ(oauth_fetch(helper({"orv-token-expired", "GOOD"})), 0) << list.messages;
  EXPECT_EQ(runs(), 2);
  EXPECT_NE(read_file(box).find("Subject: after a refresh\n"), std::string::npos);
  EXPECT_EQ(list.messages.find(token), std::string::npos);
  EXPECT_TRUE(list.errors.empty()) << list.messages;
}

void ImapOAuthInterop::refused_is_reported() {
  fill_maildrop(servers, oauth_user, {"Subject: stays\r\n\r\nhello\r\n"});
  EXPECT_EQ(oauth_fetch(helper({"orv-token-wrong"})), 13);
  EXPECT_EQ(runs(), 2);
  ASSERT_FALSE(list.errors.empty());
  EXPECT_NE(list.errors.back().find("OAuth: the token for " + oauth_user + " was refused."),
            std::string::npos)
      << list.errors.back();
  EXPECT_EQ(list.messages.find("orv-token-wrong"), std::string::npos);
  EXPECT_EQ(maildrop_count(servers, oauth_user), 1);

  // A command that fails is reported as such, and nothing is sent.
  list = RecordingMessageList{};
  EXPECT_EQ(oauth_fetch("exit 3"), 1);
  ASSERT_FALSE(list.errors.empty());
  EXPECT_NE(list.errors.back().find("OAuth: the token command failed: it ended with status 3"),
            std::string::npos)
      << list.errors.back();
}

// While the pop3 program and its token helper run, no process shows the token on its command
// line.
void ImapOAuthInterop::on_no_command_line() {
  fill_maildrop(servers, oauth_user, {"Subject: secret\r\n\r\nhello\r\n"});
  const std::string command = helper({"GOOD"}, "0.3");
  pid_t pid = fork();
  if (pid == 0) {
    setenv("ORV_PROFILE", scratch.file("WINORV.INI").c_str(), 1);
    if (chdir(scratch.path().c_str()) != 0) _exit(99);
    const std::string user_word = "-df" + oauth_user, ca = "--ca-file=" + ca_file,
                      oauth = "--oauth-command=" + command;
    execl(ORV_POP3_PROGRAM, "pop3", user_word.c_str(), "--protocol=imap", "--security=tls",
          ca.c_str(), oauth.c_str(), box.c_str(), imaps.c_str(), static_cast<char*>(nullptr));
    _exit(98);
  }
  int scans = 0, status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    for (const auto& entry : fs::directory_iterator("/proc")) {
      const std::string cmdline = read_file((entry.path() / "cmdline").string());
      ASSERT_EQ(cmdline.find(token), std::string::npos) << entry.path();
    }
    ++scans;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << read_file(scratch.file("pop.err"));
  EXPECT_GT(scans, 5);
  EXPECT_EQ(runs(), 1);
  EXPECT_NE(read_file(box).find("Subject: secret\n"), std::string::npos);
  // Nor in a file of ours.
  for (const auto& entry : fs::directory_iterator(scratch.path())) {
    if (entry.path().filename() == "token-helper") continue;
    EXPECT_EQ(read_file(entry.path().string()).find(token), std::string::npos) << entry.path();
  }
}

}  // namespace
}  // namespace orv
