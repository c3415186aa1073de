/*
 * Plays queued mail against scripted SMTP servers and checks the replies' effect on the spool
 * directory and the failed folder. A message is written to the spool as a control file (c plus
 * number) and a data file (d plus number), scan() reads the queue, and send_head() or send_round()
 * sends from it through an SmtpSender. Accepted mail leaves the spool, mail refused for good moves
 * to the failed folder, and a passing failure stays queued with its tries counted in the control
 * file. A scan has to come before a send, and a fresh scan shows what really reached the disk. The
 * last test covers the domain used to complete bare addresses.
 */
#include "spooler/queue_runner.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

#include "common/spool_writer.h"
#include "tests/spooler/scripted_transport.h"
#include "tests/support/test_support.h"

namespace orv {

namespace {

using orv_test::read_file;
using orv_test::write_file;

// Answers one session for a message with two recipients: greeting, HELO, MAIL, RCPT twice, DATA,
// the text and QUIT. With another number of recipients the replies would no longer line up.
const std::string accepting =
    "220 r\r\n250 h\r\n250 s\r\n250 r\r\n250 r\r\n354 g\r\n250 q\r\n221 b\r\n";
// The 550 answers RCPT, and a 5xx reply is permanent in SMTP, so the message is given up and not
// tried again.
const std::string refusing = "220 r\r\n250 h\r\n250 s\r\n550 no such user\r\n";

class QueueRunnerTest : public ::testing::Test {
 protected:
  std::string spool() const { return scratch.file("spool"); }
  std::string folders() const { return scratch.file("folders"); }
  // Queues one message through the real spool writer. Recipients are separated by spaces. The body
  // line beginning with "From " is there on purpose: it shows how each folder format protects its
  // message boundaries. A failed ASSERT leaves only this helper, not the calling test.
  void queue(const std::string& recipients, const std::string& relay = "relay") {
    write_file(scratch.file("msg"), "Subject: s\r\n\r\nFrom the start\r\nbody\r\n");
    ASSERT_EQ(
        spool_queue_message("sendmail " + scratch.file("msg") + " " + relay + " me@x " + recipients,
                            spool(), [](const std::string&) {}),
        SpoolStatus::queued);
  }
  // Makes a new transport, sender and runner for each call, so one call affects the next only
  // through the files on disk. The message list is shared and keeps growing over the calls of a
  // test.
  int send_head(const std::string& server, std::string* sent = nullptr) {
    ScriptedTransport t(server);
    NetConnection net(t, list);
    SmtpSender sender(net, list);
    QueueRunner runner(sender, list, spool(), folders());
    runner.scan();
    int result = runner.send_head();
    if (sent) *sent = t.sent;
    // Taken from the runner's own queue after the send, without a new scan, so it shows that the
    // entry in memory was dropped as well.
    remaining = runner.queue().entries().size();
    return result;
  }
  orv_test::ScratchDir scratch;
  RecordingMessageList list;
  size_t remaining = 0;
};

TEST_F(QueueRunnerTest, SentMessageLeavesTheQueue) {
  queue("a@x b@y");
  std::string sent;
  EXPECT_EQ(send_head(accepting, &sent), 0);
  // Both recipients share one transaction: the RCPT lines follow each other and DATA comes once
  // after them.
  EXPECT_NE(sent.find("RCPT TO:<a@x>\r\nRCPT TO:<b@y>\r\nDATA"), std::string::npos) << sent;
  EXPECT_EQ(remaining, 0u);
  EXPECT_FALSE(std::filesystem::exists(spool() + "/c0000000"));
  EXPECT_FALSE(std::filesystem::exists(spool() + "/d0000000"));
  EXPECT_FALSE(std::filesystem::exists(folders() + "/failed"));
  // The progress display is set to nothing before and cleared after.
  ASSERT_FALSE(list.progress_calls.empty());
  EXPECT_EQ(list.progress_calls.front(), std::make_pair(0, 100));
  EXPECT_EQ(list.progress_clears, 1);
}

TEST_F(QueueRunnerTest, FailedMessageIsKeptInFailedThenRemoved) {
  queue("a@x");
  EXPECT_EQ(send_head(refusing), 1);
  EXPECT_EQ(remaining, 0u);
  EXPECT_FALSE(std::filesystem::exists(spool() + "/d0000000"));
  std::string failed = read_file(folders() + "/failed");
  EXPECT_TRUE(failed.starts_with("From me@x ")) << failed;
  // In this format a line starting with "From " opens a new message, so the body line is stored as
  // ">From the start". CRLF becomes LF and a blank line closes the message.
  EXPECT_TRUE(failed.ends_with("\nSubject: s\n\n>From the start\nbody\n\n")) << failed;
  EXPECT_EQ(list.errors, std::vector<std::string>{"550 no such user\n"});
  EXPECT_NE(list.messages.find("Unsent message kept in folder " + folders() + "/failed\n"),
            std::string::npos);

  // A second failure is appended after the first.
  queue("b@x");
  EXPECT_EQ(send_head(refusing), 1);
  std::string both = read_file(folders() + "/failed");
  EXPECT_TRUE(both.starts_with(failed));
  EXPECT_TRUE(both.substr(failed.size()).starts_with("From me@x "));
}

TEST_F(QueueRunnerTest, TwoControlAFolderKeepsItsFormat) {
  std::filesystem::create_directories(folders());
  // A folder that already starts with a line of two control-A characters is continued in that
  // format. Such lines stand before and after each message, so there is no "From me@x" line and
  // the body's "From the start" stays unquoted. The directory is made by hand because the file
  // must exist before the send.
  write_file(folders() + "/failed", "\x01\x01\nold\n\x01\x01\n");
  queue("a@x");
  EXPECT_EQ(send_head(refusing), 1);
  EXPECT_EQ(read_file(folders() + "/failed"),
            "\x01\x01\nold\n\x01\x01\n\x01\x01\nSubject: s\n\nFrom the "
            "start\nbody\n\x01\x01\n");
}

TEST_F(QueueRunnerTest, MessageThatCannotBeKeptStaysQueued) {
  // A plain file at the directory's path makes it impossible to create the folder. The message
  // must then stay in the queue with both its files, or its only copy would be lost.
  write_file(folders(), "a file where the folder directory should be");
  queue("a@x");
  EXPECT_EQ(send_head(refusing), 1);
  EXPECT_EQ(remaining, 1u);
  EXPECT_TRUE(std::filesystem::exists(spool() + "/c0000000"));
  EXPECT_TRUE(std::filesystem::exists(spool() + "/d0000000"));
  // Two errors are needed before the second can be indexed: the failure to keep the message is
  // reported in addition to the failed send.
  ASSERT_EQ(list.errors.size(), 2u);
  EXPECT_TRUE(list.errors[1].starts_with("Could not keep the unsent message in "))
      << list.errors[1];
}

TEST_F(QueueRunnerTest, ControlFileWithoutDataFileLeavesTheQueue) {
  queue("a@x");
  std::filesystem::remove(spool() + "/d0000000");
  std::string sent;
  EXPECT_EQ(send_head(accepting, &sent), 1);
  // Nothing goes to the server, so the 554 in the error list is made locally; the script holds no
  // such reply.
  EXPECT_EQ(sent, "");
  EXPECT_EQ(remaining, 0u);
  EXPECT_FALSE(std::filesystem::exists(spool() + "/c0000000"));
  EXPECT_EQ(list.errors, std::vector<std::string>{"\n554 mail file unreadable\n"});
  EXPECT_NE(list.messages.find("Queued message 0 has no data file; removed from the queue"),
            std::string::npos);
  // Without a data file there is no text to keep, so no failed folder appears.
  EXPECT_FALSE(std::filesystem::exists(folders() + "/failed"));
}

TEST_F(QueueRunnerTest, EmptyQueueAndChangedControlFile) {
  // An empty queue counts as success and leaves no message.
  EXPECT_EQ(send_head(accepting), 0);
  EXPECT_TRUE(list.messages.empty());

  queue("a@x");
  // Set up by hand instead of through send_head(), because the control file has to change between
  // the scan and the send.
  ScriptedTransport t(accepting);
  NetConnection net(t, list);
  SmtpSender sender(net, list);
  QueueRunner runner(sender, list, spool(), folders());
  ASSERT_TRUE(runner.scan());
  // Between the scan and the send the control file gained a line of unknown type.
  write_file(spool() + "/c0000000", read_file(spool() + "/c0000000") + "Z what\r\n");
  // The control file is read again when sending. One that cannot be understood gives 2, apart from
  // 0 for sent and 1 for failed, and the message stays queued with nothing sent.
  EXPECT_EQ(runner.send_head(), 2);
  EXPECT_EQ(t.sent, "");
  EXPECT_EQ(runner.queue().entries().size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(spool() + "/c0000000"));
}

// Counts matches that do not overlap, since the search resumes after the whole match: "aa" is
// found twice in "aaaa". The text searched for must not be empty, or the position would never
// advance.
size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
  return n;
}

TEST_F(QueueRunnerTest, RoundSendsTheWholeQueueOverOneSession) {
  // The order fixes the file numbers used below: one is 0, two is 1, three is 2 and four is 3.
  for (const char* to : {"one@x", "two@x", "three@x", "four@x"}) queue(to);
  const std::string server =
      "220 r\r\n250 h\r\n"
      "250 s\r\n250 r\r\n354 g\r\n250 q\r\n"               // one: sent, no RSET needed
      "250 s\r\n550 no such user\r\n"                      // two: refused for good
      "250 reset\r\n250 s\r\n452 mailbox full\r\n"         // three: may work later
      "250 reset\r\n250 s\r\n250 r\r\n354 g\r\n250 q\r\n"  // four: sent
      "221 b\r\n";
  ScriptedTransport t(server);
  NetConnection net(t, list);
  SmtpSender sender(net, list);
  QueueRunner runner(sender, list, spool(), folders());
  ASSERT_TRUE(runner.scan());
  // The round goes on past a failed message, yet returns 1 because not everything was sent.
  EXPECT_EQ(runner.send_round(), 1);
  EXPECT_EQ(t.ports.size(), 1u);
  EXPECT_EQ(count(t.sent, "HELO "), 1u);
  // RSET only after a transaction that did not end with its text taken: after two and three.
  EXPECT_EQ(count(t.sent, "RSET\r\n"), 2u);
  // After a text was taken, the next MAIL follows directly; this is the step from one to two.
  EXPECT_NE(t.sent.find("\r\n.\r\nMAIL FROM:<"), std::string::npos) << t.sent;
  EXPECT_TRUE(t.sent.ends_with("\r\n.\r\nQUIT\r\n")) << t.sent;
  // Four RCPT lines for four messages: three is not tried a second time within the same round.
  EXPECT_EQ(count(t.sent, "RCPT TO:<"), 4u);

  // Left: three, with its try counted. Two is in the failed folder, one and four are gone.
  ASSERT_EQ(runner.queue().entries().size(), 1u);
  EXPECT_EQ(runner.queue().entries()[0].first_recipient, "three@x");
  std::string failed = read_file(folders() + "/failed");
  EXPECT_EQ(count(failed, "\nSubject: s"), 1u);
  // The second scan reads the spool again, which proves that the try was written to the control
  // file and not just counted in memory.
  ASSERT_TRUE(runner.scan());
  ASSERT_EQ(runner.queue().entries().size(), 1u);
  EXPECT_EQ(runner.queue().entries()[0].first_recipient, "three@x");
  EXPECT_EQ(runner.queue().entries()[0].attempts, 1);
  EXPECT_NE(read_file(spool() + "/c0000002").find("\nN 1"), std::string::npos);
  for (int gone : {0, 1, 3}) {
    EXPECT_FALSE(std::filesystem::exists(spool() + "/c000000" + std::to_string(gone))) << gone;
    EXPECT_FALSE(std::filesystem::exists(spool() + "/d000000" + std::to_string(gone))) << gone;
  }
}

TEST_F(QueueRunnerTest, RoundGivesEachRelayASessionOfItsOwn) {
  queue("a@x", "relay.one");
  queue("b@x", "relay.two");
  const std::string one_message = "220 r\r\n250 h\r\n250 s\r\n250 r\r\n354 g\r\n250 q\r\n221 b\r\n";
  // The script holds two complete conversations in a row, one per relay, each from greeting to
  // QUIT reply.
  ScriptedTransport t(one_message + one_message, 1);  // nothing read beyond the QUIT reply
  NetConnection net(t, list);
  SmtpSender sender(net, list);
  QueueRunner runner(sender, list, spool(), folders());
  ASSERT_TRUE(runner.scan());
  EXPECT_EQ(runner.send_round(), 0);
  // The relays are looked up in queue order, and only when their turn comes does a second HELO and
  // QUIT follow.
  EXPECT_EQ(t.resolved, (std::vector<std::string>{"relay.one by name", "relay.two by name"}));
  EXPECT_EQ(count(t.sent, "HELO "), 2u);
  EXPECT_EQ(count(t.sent, "RSET"), 0u);
  EXPECT_EQ(count(t.sent, "QUIT\r\n"), 2u);
  EXPECT_TRUE(runner.queue().empty());
}

TEST_F(QueueRunnerTest, PassingFailuresStayQueuedAndAreCounted) {
  // The rows differ in what failed. If the relay is unreachable, closing down or drops the line,
  // trying further messages there is pointless. If it only puts off one message, the session goes
  // on with the next after RSET.
  struct {
    const char* name;
    std::string server;
    bool connect_fails;
    bool relay_unavailable;  // then the second message waits untried
  } rows[] = {
      {"no connection", "", true, true},
      {"421 at the greeting", "421 going down\r\n", false, true},
      {"dropped after 354", "220 r\r\n250 h\r\n250 s\r\n250 r\r\n354 go\r\n", false, true},
      {"450 at MAIL", "220 r\r\n250 h\r\n450 try later\r\n250 reset\r\n450 try later\r\n", false,
       false},
      {"452 at RCPT",
       "220 r\r\n250 h\r\n250 s\r\n452 full\r\n250 reset\r\n250 s\r\n452 full\r\n221 b\r\n", false,
       false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // Gives each row a new spool, with numbering and try counts starting over.
    std::filesystem::remove_all(spool());
    queue("a@x");
    queue("b@x");
    // Two rounds show that the count carries over through the control file. With a 450 at MAIL the
    // tries are 1 and 1, then 2 and 2; without a connection they are 1 and 0, then 2 and 0.
    for (int round = 1; round <= 2; ++round) {
      ScriptedTransport t(r.server);
      t.fail_connect = r.connect_fails;
      NetConnection net(t, list);
      SmtpSender sender(net, list);
      QueueRunner runner(sender, list, spool(), folders());
      ASSERT_TRUE(runner.scan());
      EXPECT_EQ(runner.send_round(), 1);
      // One connection attempt per round, even when it fails: the second message does not cause
      // another.
      EXPECT_EQ(t.ports.size(), 1u);
      ASSERT_TRUE(runner.scan());
      ASSERT_EQ(runner.queue().entries().size(), 2u);
      EXPECT_EQ(runner.queue().entries()[0].attempts, round);
      EXPECT_EQ(runner.queue().entries()[1].attempts, r.relay_unavailable ? 0 : round);
    }
    EXPECT_FALSE(std::filesystem::exists(folders() + "/failed"));
  }
}

TEST_F(QueueRunnerTest, GivesUpAfterManyTriesOverDays) {
  queue("a@x");
  queue("b@x");
  // a: queued six days ago, nine tries already. b: queued now, nine tries: not yet.
  const std::string a = spool() + "/c0000000", b = spool() + "/c0000001";
  std::string text = read_file(a);
  // The first control line is a letter, a space and the queue time in seconds. Replacing from
  // index 2 up to the line end changes the time and leaves the letter alone.
  text.replace(2, text.find('\n') - 2, std::to_string(std::time(nullptr) - 6 * 24 * 3600));
  write_file(a, text + "N 9\n");
  // Both messages have the same nine tries and differ only in age, so the test shows that many
  // tries alone are not enough to give up.
  write_file(b, read_file(b) + "N 9\n");
  for (const char* name : {"first", "second"}) {
    SCOPED_TRACE(name);
    ScriptedTransport t("220 r\r\n250 h\r\n450 try later\r\n");
    NetConnection net(t, list);
    SmtpSender sender(net, list);
    QueueRunner runner(sender, list, spool(), folders());
    // Once a has left the spool, the second scan finds b at the head of the queue.
    runner.scan();
    runner.send_head();
  }
  // The first round gave a up (into the failed folder); the second tried b.
  EXPECT_FALSE(std::filesystem::exists(a));
  EXPECT_NE(read_file(folders() + "/failed").find("Subject: s"), std::string::npos);
  // The tenth try is counted and b stays queued, because it has not waited long enough.
  EXPECT_NE(read_file(b).find("\nN 10"), std::string::npos);
}

// A relay given as a numeric address is no mail domain, so the part after the sender's @ is used.
// A sender without @ has no domain to offer, and the address itself remains.
TEST(SmtpDefaultDomain, NumericRelayTakesTheSendersDomain) {
  struct {
    const char* relay;
    const char* sender;
    const char* domain;
  } rows[] = {
      {"mail.example", "me@host.example", "mail.example"},
      {"127.0.0.1", "me@host.example", "host.example"},
      {"127.0.0.1", "me", "127.0.0.1"},
  };
  for (const auto& r : rows)
    EXPECT_EQ(smtp_default_domain(r.relay, r.sender), r.domain) << r.relay << " " << r.sender;
  EXPECT_EQ(smtp_address_form("bob", smtp_default_domain("10.0.0.1", "me@h.example")),
            "bob@h.example");
}

}  // namespace

}  // namespace orv
