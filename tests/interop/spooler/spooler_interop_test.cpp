// The spooler against real servers on 127.0.0.1: Dovecot for POP3 and aiosmtpd, which keeps the
// exact bytes it receives, for SMTP.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <regex>

#include "common/spool_writer.h"
#include "spooler/pop3_retriever.h"
#include "spooler/queue_runner.h"
#include "spooler/smtp_sender.h"
#include "spooler/socket_transport.h"
#include "tests/interop/spooler/interop_servers.h"
#include "tests/interop/spooler/pop3_fault_proxy.h"
#include "tests/spooler/scripted_transport.h"
#include "tests/support/test_support.h"

namespace orv {

namespace {

using orv_test::read_file;
using orv_test::write_file;

std::string unique(const std::string& stem) {
  static int n = 0;
  return stem + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "x" +
         std::to_string(std::rand() % 100000) + "n" + std::to_string(++n);
}

// The ids file with every account at `from` (host:port) moved to `to`.
std::string ids_moved(std::string ids, const std::string& from, const std::string& to) {
  for (size_t at = ids.find(from); at != std::string::npos; at = ids.find(from, at + to.size()))
    ids.replace(at, from.size(), to);
  return ids;
}

class SpoolerInterop : public ::testing::Test {
 protected:
  void SetUp() override {
    ORV_REQUIRE_SERVERS(servers);
    std::filesystem::create_directories(scratch.file("spool"));
  }

  // Queues a message the way the reader does, then lets the spooler send the head.
  int queue_and_send(const std::string& message, const std::string& recipients) {
    write_file(scratch.file("outgoing"), message);
    std::string command = "c:\\orv\\bin\\sendmail " + scratch.file("outgoing") + " " +
                          servers.smtp + " sender@orv.example " + recipients;
    EXPECT_EQ(spool_queue_message(command, scratch.file("spool"), [](const std::string&) {}),
              SpoolStatus::queued);
    SocketTransport transport;
    NetConnection net(transport, list);
    SmtpSender sender(net, list);
    QueueRunner runner(sender, list, scratch.file("spool"), scratch.file("folders"));
    EXPECT_TRUE(runner.scan());
    int result = runner.send_head();
    EXPECT_FALSE(runner.scan());  // sent or kept, it has left the queue
    return result;
  }

  int fetch(const std::string& user, const std::string& server, const std::string& mailbox,
            const std::string& password, const std::string& ids = "") {
    SocketTransport transport;
    NetConnection net(transport, list);
    Pop3Retriever pop(net, list);
    pop.remember_ids_in(ids);
    return pop.retrieve({"pop3", "-df" + user, "-p" + password, mailbox, server});
  }

  InteropServers servers;
  orv_test::ScratchDir scratch;
  RecordingMessageList list;
};

TEST_F(SpoolerInterop, SentBytesAndEnvelope) {
  const std::string rcpt1 = unique("first") + "@dest.example";
  const std::string rcpt2 = unique("second") + "@other.example";
  // The reader's data file: a text file, CR LF on disk.
  const std::string message =
      "To: " + rcpt1 +
      "\r\nSubject: dots\r\n\r\n.leading dot\r\n.\r\n..two\r\nplain\r\nno final newline";
  ASSERT_EQ(queue_and_send(message, rcpt1 + " " + rcpt2), 0);
  EXPECT_TRUE(list.errors.empty()) << list.messages;

  std::vector<ReceivedMessage> got = received_messages(servers, rcpt1);
  ASSERT_EQ(got.size(), 1u);
  // What the relay holds after undoing the dot-stuffing: the message as written, each line
  // ending in CR LF, the last one too.
  EXPECT_EQ(
      got[0].data,
      "To: " + rcpt1 +
          "\r\nSubject: dots\r\n\r\n.leading dot\r\n.\r\n..two\r\nplain\r\nno final newline\r\n");
  EXPECT_NE(got[0].envelope.find("\"mail_from\": \"sender@orv.example\""), std::string::npos)
      << got[0].envelope;
  EXPECT_NE(got[0].envelope.find("\"rcpt_tos\": [\"" + rcpt1 + "\", \"" + rcpt2 + "\"]"),
            std::string::npos)
      << got[0].envelope;
  EXPECT_NE(got[0].envelope.find("\"helo\": \"orv.example\""), std::string::npos)
      << got[0].envelope;
}

TEST_F(SpoolerInterop, RecipientsFileOfTheReader) {
  std::vector<std::string> rcpts;
  std::string lines;
  for (int i = 0; i < 3; ++i) {
    rcpts.push_back(unique("listed") + "@x.example");
    lines += rcpts.back() + "\r\n";
  }
  write_file(scratch.file("rcpts.$$$"), lines);
  ASSERT_EQ(queue_and_send("Subject: many\r\n\r\nbody\r\n", "-" + scratch.file("rcpts.$$$")), 0);
  std::vector<ReceivedMessage> got = received_messages(servers, rcpts[0]);
  ASSERT_EQ(got.size(), 1u);
  for (const std::string& r : rcpts) EXPECT_NE(got[0].envelope.find(r), std::string::npos) << r;
}

TEST_F(SpoolerInterop, RefusedRecipientKeepsTheMessageInFailed) {
  const std::string good = unique("good") + "@x.example";
  const std::string refused = unique("refused") + "@x.example";
  const std::string message = "Subject: will fail\r\n\r\nFrom here on\r\nkept\r\n";
  EXPECT_EQ(queue_and_send(message, good + " " + refused), 1);
  ASSERT_EQ(list.errors.size(), 1u);
  EXPECT_EQ(list.errors[0], "550 5.1.1 <" + refused + ">: Recipient address rejected\n");
  EXPECT_TRUE(received_messages(servers, good).empty());

  std::string failed = read_file(scratch.file("folders/failed"));
  EXPECT_TRUE(failed.starts_with("From sender@orv.example ")) << failed;
  EXPECT_NE(failed.find("\nSubject: will fail\n\n>From here on\nkept\n\n"), std::string::npos)
      << failed;
  EXPECT_NE(
      list.messages.find("Unsent message kept in folder " + scratch.file("folders") + "/failed"),
      std::string::npos)
      << list.messages;
}

TEST_F(SpoolerInterop, RelayNotListening) {
  // A port on 127.0.0.1 that was free a moment ago: nothing answers there.
  std::string closed = "127.0.0.1:1";
  write_file(scratch.file("outgoing"), "Subject: x\r\n\r\nbody\r\n");
  ASSERT_EQ(
      spool_queue_message("sendmail " + scratch.file("outgoing") + " " + closed + " me@x you@y",
                          scratch.file("spool"), [](const std::string&) {}),
      SpoolStatus::queued);
  SocketTransport transport;
  NetConnection net(transport, list);
  SmtpSender sender(net, list);
  QueueRunner runner(sender, list, scratch.file("spool"), scratch.file("folders"));
  runner.scan();
  EXPECT_EQ(runner.send_head(), 1);
  ASSERT_EQ(list.errors.size(), 1u);
  EXPECT_TRUE(list.errors[0].starts_with(
      "Failed to connect to 127.0.0.1:1\nError \nnet_connect connect error("))
      << list.errors[0];
  // Refused is a passing failure: the message waits for the next round, its try counted.
  EXPECT_FALSE(std::filesystem::exists(scratch.file("folders/failed")));
  ASSERT_TRUE(runner.scan());
  ASSERT_EQ(runner.queue().entries().size(), 1u);
  EXPECT_EQ(runner.queue().entries()[0].attempts, 1);
}

const std::string message_one =
    "From: a@b\r\nSubject: one\r\n\r\n.\r\n..\r\n...three\r\n.x\r\nend\r\n";
const std::string message_two = "From: c@d\r\nSubject: two\r\n\r\nsecond body\r\n";

// A message as a text file holds it: every CR LF of the wire is LF on disk.
std::string on_disk(std::string text) {
  for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
  return text;
}

// The mailbox with each separator line reduced to "From mailer-daemon".
std::string separators_plain(std::string box) {
  const std::string from = "From mailer-daemon ";
  for (size_t at = 0; (at = box.find(from, at)) != std::string::npos;) {
    size_t end = box.find("\n", at);
    box.erase(at + from.size() - 1, end - at - from.size() + 1);
    at = end;
  }
  return box;
}

TEST_F(SpoolerInterop, FetchStoresEveryByteAndEmptiesTheMaildrop) {
  const std::string user = unique("fetch");
  fill_maildrop(servers, user, {message_one, message_two});
  const std::string box = scratch.file("mailbox");
  ASSERT_EQ(fetch(user, servers.pop3, box, servers.pop3_password), 0) << list.messages;
  EXPECT_EQ(separators_plain(read_file(box)),
            "From mailer-daemon\nFrom: a@b\nSubject: one\n\n.\n..\n...three\n.x\nend\n"
            "From mailer-daemon\nFrom: c@d\nSubject: two\n\nsecond body\n");
  EXPECT_EQ(maildrop_count(servers, user), 0);

  // STAT 0 now: nothing changes, and it is no error.
  const std::string before = read_file(box);
  ASSERT_EQ(fetch(user, servers.pop3, box, servers.pop3_password), 0);
  EXPECT_EQ(read_file(box), before);
  EXPECT_TRUE(list.errors.empty()) << list.messages;
}

TEST_F(SpoolerInterop, WrongPasswordNamesTheUserNotThePassword) {
  const std::string user = unique("wrongpw");
  fill_maildrop(servers, user, {message_two});
  EXPECT_EQ(fetch(user, servers.pop3, scratch.file("mailbox"), "not-the-password"), 13);
  ASSERT_EQ(list.errors.size(), 1u);
  EXPECT_EQ(list.errors[0],
            "\n\nPOP ERROR\n\nPassword for username " + user + " not accepted.\n\n");
  EXPECT_EQ(list.messages.find("not-the-password"), std::string::npos);
  EXPECT_EQ(maildrop_count(servers, user), 1);
}

TEST_F(SpoolerInterop, ConnectionDroppedInTheMiddleOfRetr) {
  const std::string user = unique("fault");
  fill_maildrop(servers, user, {message_one, message_two});
  const std::string box = scratch.file("mailbox");
  const std::string before =
      "From x@y Mon Jan  1 00:00:00 2024\r\nSubject: old\r\n\r\nold mail\r\n";
  write_file(box, before);
  {
    // The answer to RETR 2 is cut after 30 bytes: "+OK ... octets" and part of the header.
    Pop3FaultProxy proxy(servers.pop3, Pop3FaultProxy::Fault::cut_during_retr, 2, 30);
    EXPECT_EQ(fetch(user, proxy.address(), box, servers.pop3_password), 1);
  }
  ASSERT_EQ(list.errors.size(), 1u);
  EXPECT_EQ(list.errors[0], "\n\nPOP ERROR\n\nNetwork connection lost.\n\n\n");
  // Message one is whole; of message two nothing at all.
  EXPECT_EQ(separators_plain(read_file(box)),
            before + "From mailer-daemon\n" + on_disk(message_one));
  EXPECT_EQ(maildrop_count(servers, user), 2);

  // The next run gets message two whole. The server kept message one as well: its DELE only
  // takes effect at the QUIT that the lost connection never carried.
  ASSERT_EQ(fetch(user, servers.pop3, box, servers.pop3_password), 0);
  EXPECT_EQ(separators_plain(read_file(box)),
            before + on_disk("From mailer-daemon\r\n" + message_one + "From mailer-daemon\r\n" +
                             message_one + "From mailer-daemon\r\n" + message_two));
  EXPECT_EQ(maildrop_count(servers, user), 0);
}

TEST_F(SpoolerInterop, UniqueIdsKeepADroppedSessionFromDoublingMail) {
  const std::string user = unique("uidl");
  fill_maildrop(servers, user, {message_one, message_two});
  const std::string box = scratch.file("mailbox");
  const std::string ids = scratch.file("pop3ids");
  {
    Pop3FaultProxy proxy(servers.pop3, Pop3FaultProxy::Fault::cut_during_retr, 2, 30);
    EXPECT_EQ(fetch(user, proxy.address(), box, servers.pop3_password, ids), 1);
    // The proxy stood for the server: what it recorded for the proxy's port is the server's.
    write_file(ids, ids_moved(read_file(ids), proxy.address(), servers.pop3));
  }
  EXPECT_EQ(separators_plain(read_file(box)), on_disk("From mailer-daemon\r\n" + message_one));
  EXPECT_EQ(maildrop_count(servers, user), 2);
  // Dovecot still holds message one; its id says it is stored, so it is deleted, not fetched.
  ASSERT_EQ(fetch(user, servers.pop3, box, servers.pop3_password, ids), 0) << list.messages;
  EXPECT_EQ(separators_plain(read_file(box)), on_disk("From mailer-daemon\r\n" + message_one +
                                                      "From mailer-daemon\r\n" + message_two));
  EXPECT_EQ(maildrop_count(servers, user), 0);
}

// Keep mode with a number of days against Dovecot: a kept message stays until it was stored
// that many days ago, then the next run deletes it there without storing it again.
TEST_F(SpoolerInterop, KeptMessagesGoFromTheServerAfterTheirDays) {
  const std::string user = unique("keepdays");
  fill_maildrop(servers, user, {message_one});
  const std::string box = scratch.file("mailbox");
  const std::string ids = scratch.file("pop3ids");
  auto keep_fetch = [&] {
    SocketTransport transport;
    NetConnection net(transport, list);
    Pop3Retriever pop(net, list);
    pop.remember_ids_in(ids);
    return pop.retrieve({"pop3", "-df" + user, "--keep", "--keep-days=2",
                         "-p" + servers.pop3_password, box, servers.pop3});
  };
  ASSERT_EQ(keep_fetch(), 0) << list.messages;
  ASSERT_EQ(keep_fetch(), 0) << list.messages;
  EXPECT_EQ(maildrop_count(servers, user), 1) << "stored today: kept";
  // As if it had been stored three days ago.
  const std::string three_days_ago = std::to_string(std::time(nullptr) - 3 * 24 * 3600);
  write_file(ids, std::regex_replace(read_file(ids), std::regex("\t[0-9]+\n"),
                                     "\t" + three_days_ago + "\n"));
  ASSERT_EQ(keep_fetch(), 0) << list.messages;
  EXPECT_EQ(maildrop_count(servers, user), 0);
  EXPECT_EQ(separators_plain(read_file(box)), on_disk("From mailer-daemon\r\n" + message_one));
}

TEST_F(SpoolerInterop, ServerClosingBeforeItsQuitReplyIsSuccess) {
  const std::string user = unique("noquit");
  fill_maildrop(servers, user, {message_two});
  const std::string box = scratch.file("mailbox");
  {
    Pop3FaultProxy proxy(servers.pop3, Pop3FaultProxy::Fault::close_before_quit_reply);
    EXPECT_EQ(fetch(user, proxy.address(), box, servers.pop3_password), 0);
  }
  EXPECT_TRUE(list.errors.empty()) << list.messages;
  EXPECT_EQ(separators_plain(read_file(box)), on_disk("From mailer-daemon\r\n" + message_two));
  EXPECT_EQ(maildrop_count(servers, user), 0);
}

}  // namespace

namespace {

// The pop3 program as the reader starts it, in a directory of its own.
class Pop3CommandInterop : public ::testing::Test {
 protected:
  void SetUp() override { ORV_REQUIRE_SERVERS(servers); }
  int run(const std::string& arguments, const std::string& stdin_text = "",
          const std::string& env = "") {
    write_file(scratch.file("stdin"), stdin_text);
    std::filesystem::create_directories(scratch.file("tmp"));
    // The list of fetched messages goes beside a profile of the test's own, the error report
    // where the reader names it.
    std::string command = "cd " + scratch.path() + " && ORV_PROFILE=" + scratch.file("WINORV.INI") +
                          " POP3_ERROR_FILE=" + error_file() + " " + env +
                          " " ORV_POP3_PROGRAM " " + arguments + " <stdin >stdout 2>stderr";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string error_file() { return scratch.file("tmp/pop.err"); }
  std::string everything_shown() {
    return read_file(scratch.file("stdout")) + read_file(scratch.file("stderr")) +
           read_file(error_file());
  }
  InteropServers servers;
  orv_test::ScratchDir scratch;
};

TEST_F(Pop3CommandInterop, PasswordFromStandardInputOrEnvironment) {
  const std::string user = unique("cmd");
  fill_maildrop(servers, user, {message_two});
  EXPECT_EQ(run("-u" + user + " -d -p - box " + servers.pop3, servers.pop3_password + "\n"), 0)
      << everything_shown();
  fill_maildrop(servers, user, {message_one});
  EXPECT_EQ(
      run("-u" + user + " -d box " + servers.pop3, "", "POP3_PASSWORD=" + servers.pop3_password), 0)
      << everything_shown();
  EXPECT_EQ(
      separators_plain(read_file(scratch.file("box"))),
      on_disk("From mailer-daemon\r\n" + message_two + "From mailer-daemon\r\n" + message_one));
  EXPECT_EQ(maildrop_count(servers, user), 0);
  EXPECT_FALSE(std::filesystem::exists(error_file()));
}

// vantd and the reader's fetch at the same moment, into one mailbox: Dovecot lets both sessions
// see the same messages, so only the fetch lock keeps them from being stored twice.
TEST_F(Pop3CommandInterop, TwoFetchesAtOnceStoreEachMessageOnce) {
  constexpr int runs = 10;
  constexpr int messages = 150;
  int doubled = 0, lost = 0;
  for (int r = 0; r < runs; ++r) {
    const std::string user = unique("twice");
    std::vector<std::string> drop;
    for (int i = 0; i < messages; ++i)
      drop.push_back("Subject: m" + std::to_string(i) + "\r\n\r\nbody " + std::to_string(i) +
                     "\r\n");
    fill_maildrop(servers, user, drop);
    const std::string box = "box" + std::to_string(r);
    const std::string one = "POP3_PASSWORD=" + servers.pop3_password +
                            " " ORV_POP3_PROGRAM " -d -u" + user + " " + box + " " + servers.pop3 +
                            " >/dev/null 2>&1";
    const std::string command = "cd " + scratch.path() +
                                " && export ORV_PROFILE=" + scratch.file("WINORV.INI") + " && (" +
                                one + " & " + one + " & wait)";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string text = read_file(scratch.file(box));
    for (int i = 0; i < messages; ++i) {
      const std::string subject = "Subject: m" + std::to_string(i) + "\n";
      size_t first = text.find(subject);
      if (first == std::string::npos)
        ++lost;
      else if (text.find(subject, first + 1) != std::string::npos)
        ++doubled;
    }
    EXPECT_EQ(maildrop_count(servers, user), 0);
  }
  std::printf("%d runs of two fetches at once: %d lost, %d doubled\n", runs, lost, doubled);
  EXPECT_EQ(lost, 0);
  EXPECT_EQ(doubled, 0);
}

TEST_F(Pop3CommandInterop, RefusalLeavesPopErrWithoutThePassword) {
  const std::string user = unique("cmdbad");
  fill_maildrop(servers, user, {message_two});
  EXPECT_EQ(run("-u" + user + " -d -p wrong-secret box " + servers.pop3), 13);
  // A text file, as every file the programs write.
  EXPECT_EQ(read_file(error_file()),
            "\n\nPOP ERROR\n\nPassword for username " + user + " not accepted.\n\n");
  EXPECT_EQ(everything_shown().find("wrong-secret"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(scratch.file("pop.err")));  // nothing where it ran
  EXPECT_EQ(maildrop_count(servers, user), 1);

  // A run that works clears the error file of the one before.
  EXPECT_EQ(run("-u" + user + " -d -p - box " + servers.pop3, servers.pop3_password + "\n"), 0);
  EXPECT_FALSE(std::filesystem::exists(error_file()));
}

}  // namespace

}  // namespace orv
