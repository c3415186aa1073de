/*
 * Runs whole POP3 sessions against scripted server replies and compares the commands sent, the
 * mailbox file written, the errors shown and the result. A run parses the words, logs in, asks for
 * the message count, then fetches, stores and perhaps deletes one message after another before
 * QUIT. Replies are consumed in the order they stand in the script, so a script has to match the
 * commands the options lead to. With an ids file set, a UIDL listing comes before the first fetch,
 * and that file carries knowledge from one run to the next.
 */
#include "spooler/pop3_retriever.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <regex>

#include "platform/fs/mailbox_lock.h"
#include "tests/spooler/scripted_transport.h"
#include "tests/support/test_support.h"

namespace orv {

namespace {

using orv_test::read_file;
using orv_test::write_file;

// Replies in order: greeting, USER, PASS, STAT, then RETR and DELE for each of two messages, and
// QUIT. The first body has its leading dots doubled as POP3 requires, so ..signature must be
// stored as .signature and the line of two dots as one dot, while a single dot ends the message.
const std::string two_messages =
    "+OK ready\r\n+OK user\r\n+OK pass\r\n+OK 2 100\r\n"
    "+OK 20 octets\r\nSubject: one\r\n\r\n..signature\r\n..\r\n.\r\n+OK deleted\r\n"
    "+OK 30 octets\r\nSubject: two\r\n\r\nbody\r\n.\r\n+OK deleted\r\n"
    "+OK bye\r\n";

// Holds what the tests look at once the transport and the connection of the run are gone.
struct Pop3Run {
  int result;
  std::string sent;
  RecordingMessageList list;
  Pop3State final_state;
};

// The connection and the retriever report to the same list, so its messages and errors cover both.
// A chunk of 1 delivers the script byte by byte, and fail_at_end makes the receive after the last
// byte fail instead of reporting a close.
Pop3Run run_pop3(const std::string& server, const std::vector<std::string>& words,
                 size_t chunk = SIZE_MAX, bool fail_at_end = false) {
  ScriptedTransport t(server, chunk);
  t.fail_at_end = fail_at_end;
  Pop3Run run;
  NetConnection net(t, run.list);
  Pop3Retriever pop(net, run.list);
  run.result = pop.retrieve(words);
  run.sent = t.sent;
  run.final_state = pop.final_state();
  return run;
}

// The stored mailbox with its separator dates blotted out.
std::string without_dates(std::string box) {
  const std::string from = "From mailer-daemon ";
  // The search goes on after the prefix just handled, otherwise it would find the same one again.
  // The date runs up to the line feed, which is kept.
  for (size_t at = 0; (at = box.find(from, at)) != std::string::npos; at += from.size()) {
    size_t end = box.find("\n", at);
    box.replace(at + from.size(), end - at - from.size(), "DATE");
  }
  return box;
}

// Supplies a path for the mailbox in a scratch directory but does not create the file. Tests that
// run several sessions write or remove it themselves, because the retriever appends.
class Pop3RetrieverTest : public ::testing::Test {
 protected:
  std::string box() const { return scratch.file("box"); }
  orv_test::ScratchDir scratch;
};

// The ids file without the times its records carry.
std::string without_times(const std::string& text) {
  // Takes off a last field made of digits alone, so account, id-one and a time become account and
  // id-one. Lines that end in an id such as id-one are left as they are.
  return std::regex_replace(text, std::regex("\t[0-9]+\n"), "\n");
}

TEST_F(Pop3RetrieverTest, FetchesAndDeletesEveryMessage) {
  for (size_t chunk : {SIZE_MAX, size_t{1}}) {
    // Messages are appended, so without this the second pass would find four messages instead of
    // two.
    std::remove(box().c_str());
    Pop3Run run =
        run_pop3(two_messages, {"pop3", "-dfme", "-psecret", box(), "pop.example"}, chunk);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.final_state, Pop3State::done);
    // DELE follows the RETR of the same message at once, so a message is stored before the server
    // is told to delete it.
    EXPECT_EQ(run.sent,
              "USER me\r\nPASS secret\r\nSTAT\r\nRETR 1\r\nDELE 1\r\nRETR 2\r\nDELE 2\r\nQUIT\r\n");
    EXPECT_EQ(without_dates(read_file(box())),
              "From mailer-daemon DATE\nSubject: one\n\n.signature\n.\n"
              "From mailer-daemon DATE\nSubject: two\n\nbody\n");
    EXPECT_TRUE(run.list.errors.empty());
    // Progress counts the current message out of the total from STAT, and it is cleared once,
    // after the last.
    EXPECT_EQ(run.list.progress_calls, (std::vector<std::pair<int, int>>{{1, 2}, {2, 2}}));
    EXPECT_EQ(run.list.progress_clears, 1);
  }
}

TEST_F(Pop3RetrieverTest, SeparatorDateIsAFromLineTheReaderParses) {
  Pop3Run run = run_pop3(two_messages, {"pop3", "-d", "-u", "me", "-p", "secret", box(), "pop"});
  ASSERT_EQ(run.result, 0);
  std::string box_text = read_file(box());
  std::string first = box_text.substr(0, box_text.find("\n"));
  // "From mailer-daemon Tue Dec 22 00:20:49 2026": a 24-character date
  ASSERT_EQ(first.size(), std::string("From mailer-daemon ").size() + 24) << first;
  // The prefix is 19 characters long. Within the date, offset 3 is the space after the weekday and
  // offset 13 the first colon of the time, which holds only when a one-digit day is padded to two
  // places.
  EXPECT_EQ(first[19 + 3], ' ');
  EXPECT_EQ(first[19 + 13], ':');
}

// The framing of a new message follows what the mailbox already holds: two control-A lines at its
// start select that form, with a marker line before and after the message, and otherwise a From
// line is written. A file with nothing but the end-of-file mark counts as empty.
TEST_F(Pop3RetrieverTest, Mailboxes) {
  struct {
    const char* name;
    std::string before;
    std::string after;  // with the DATE of the From lines
  } rows[] = {
      {"appended to what is there", "From x Mon Jan  1 00:00:00 2024\nold\n",
       "From x Mon Jan  1 00:00:00 2024\nold\nFrom mailer-daemon DATE\nSubject: "
       "two\n\nbody\n"},
      {"two control-A mailbox frames each message", "\x01\x01\nold\n\x01\x01\n",
       "\x01\x01\nold\n\x01\x01\n\x01\x01\nSubject: two\n\nbody\n\x01\x01\n"},
      {"end-of-file mark alone is replaced", "\x1a",
       "From mailer-daemon DATE\nSubject: two\n\nbody\n"},
  };
  // There is no reply to DELE in this script because the command is not expected without -d.
  const std::string one_message =
      "+OK\r\n+OK\r\n+OK\r\n+OK 1 30\r\n+OK\r\nSubject: two\r\n\r\nbody\r\n.\r\n+OK bye\r\n";
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    write_file(box(), r.before);
    Pop3Run run = run_pop3(one_message, {"pop3", "-fme", "-ps", box(), "pop"});
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(without_dates(read_file(box())), r.after);
    EXPECT_EQ(run.sent.find("DELE"), std::string::npos);  // no -d
  }
}

// A count of 0 leads straight from STAT to QUIT, without a RETR, and leaves the mailbox with no
// separator line in it.
TEST_F(Pop3RetrieverTest, EmptyServerMailbox) {
  Pop3Run run = run_pop3("+OK\r\n+OK\r\n+OK\r\n+OK 0 0\r\n+OK bye\r\n",
                         {"pop3", "-dfme", "-ps", box(), "pop"});
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.sent, "USER me\r\nPASS s\r\nSTAT\r\nQUIT\r\n");
  EXPECT_EQ(read_file(box()), "");
}

// A refusal by the server gives 13 and a connection that ended gives 1, even where the error text
// is the same, as with the two rows about the user name. After a refusal QUIT is still sent. The
// count too large for an int is cut to a limit, so the session goes on to RETR 1 and ends at the
// server's refusal there.
TEST_F(Pop3RetrieverTest, Failures) {
  struct {
    const char* name;
    std::string server;
    int result;
    const char* error_text;
    const char* sent_ends;
  } rows[] = {
      {"greeting refused", "-ERR not now\r\n+OK bye\r\n", 13, "-ERR not now\n", "QUIT\r\n"},
      {"user refused", "+OK\r\n-ERR who\r\n+OK\r\n", 13,
       "Username me is unknown to the pop server.", "USER me\r\nQUIT\r\n"},
      {"password refused", "+OK\r\n+OK\r\n-ERR [AUTH] Authentication failed.\r\n+OK\r\n", 13,
       "Password for username me not accepted.", "PASS topsecret\r\nQUIT\r\n"},
      {"count refused", "+OK\r\n+OK\r\n+OK\r\n-ERR no\r\n+OK\r\n", 13,
       "Failed to get message count.", "STAT\r\nQUIT\r\n"},
      {"message refused", "+OK\r\n+OK\r\n+OK\r\n+OK 1 9\r\n-ERR no such message\r\n+OK\r\n", 13,
       "-ERR no such message\n", "RETR 1\r\nQUIT\r\n"},
      {"count beyond any int",
       "+OK\r\n+OK\r\n+OK\r\n+OK 99999999999999999999 0\r\n-ERR no such message\r\n+OK\r\n", 13,
       "-ERR no such message\n", "STAT\r\nRETR 1\r\nQUIT\r\n"},
      {"closed during login", "+OK\r\n", 1, "Username me is unknown to the pop server.",
       "USER me\r\n"},
      {"closed before the greeting", "", 1, "451 Receive timeout\n", ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // The last word is the debug value, and the script has to run with it so that the password
    // check below covers the most talkative output.
    Pop3Run run = run_pop3(r.server, {"pop3", "-dfme", "-ptopsecret", box(), "pop", "3"});
    EXPECT_EQ(run.result, r.result);
    // One failure gives one error, in a fixed frame. The index on the next line relies on this
    // check.
    ASSERT_EQ(run.list.errors.size(), 1u);
    EXPECT_EQ(run.list.errors[0], std::string("\n\nPOP ERROR\n\n") + r.error_text + "\n\n");
    EXPECT_TRUE(run.sent.ends_with(r.sent_ends)) << run.sent;
    // Debug and trace are on: still no password in anything shown.
    EXPECT_EQ(run.list.messages.find("topsecret"), std::string::npos);
  }
}

TEST_F(Pop3RetrieverTest, ServerClosingAfterLastDeleteIsSuccess) {
  // Cuts the script before the answer to QUIT. Both messages are stored and their deletion
  // acknowledged by then, so the missing answer does not turn the run into a failure.
  std::string server = two_messages.substr(0, two_messages.rfind("+OK bye"));
  Pop3Run run = run_pop3(server, {"pop3", "-dfme", "-ps", box(), "pop"});
  EXPECT_EQ(run.result, 0);
  EXPECT_TRUE(run.list.errors.empty());
  EXPECT_TRUE(run.sent.ends_with("DELE 2\r\nQUIT\r\n"));
}

// A half-stored message would be followed by a full copy on the next run, since the server still
// has it. The file is therefore cut back to its length before that message, which keeps the old
// content and the first message.
TEST_F(Pop3RetrieverTest, LostConnectionCutsTheMailboxBackToBeforeThatMessage) {
  const std::string before = "From x Mon Jan  1 00:00:00 2024\nold\n";
  std::string server =
      "+OK\r\n+OK\r\n+OK\r\n+OK 2 100\r\n+OK\r\nSubject: one\r\n\r\nfirst\r\n.\r\n+OK\r\n"
      "+OK\r\nSubject: two\r\n\r\nhalf of it";
  for (bool fail : {false, true}) {
    SCOPED_TRACE(fail ? "receive fails" : "peer closes");
    write_file(box(), before);
    // Pieces of 7 bytes make replies and body lines straddle receives, so the loss comes after
    // part of the second message has already been taken in.
    Pop3Run run = run_pop3(server, {"pop3", "-dfme", "-ps", box(), "pop"}, 7, fail);
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.list.errors,
              std::vector<std::string>{"\n\nPOP ERROR\n\nNetwork connection lost.\n\n\n"});
    // The first message is whole, nothing of the second is there, and it was not deleted.
    EXPECT_EQ(without_dates(read_file(box())),
              before + "From mailer-daemon DATE\nSubject: one\n\nfirst\n");
    // No DELE 2 goes out for the incomplete message, and no QUIT either, because the connection is
    // gone.
    EXPECT_TRUE(run.sent.ends_with("DELE 1\r\nRETR 2\r\n")) << run.sent;
  }
}

TEST_F(Pop3RetrieverTest, LocalMailboxProblems) {
  // A directory where the mailbox should be: it opens for nothing.
  std::filesystem::create_directory(scratch.file("dir"));
  Pop3Run run = run_pop3(two_messages, {"pop3", "-fme", "-ps", scratch.file("dir"), "pop"});
  EXPECT_EQ(run.result, 1);
  ASSERT_EQ(run.list.errors.size(), 1u);
  EXPECT_NE(run.list.errors[0].find("554 Can't open"), std::string::npos) << run.list.errors[0];
  // The mailbox is opened before the login, so a local problem costs no command to the server.
  EXPECT_EQ(run.sent, "");
  // Named in DOS form, it is reported by its Linux path.
  setenv("ORV_DRIVE_Q", scratch.path().c_str(), 1);
  run = run_pop3(two_messages, {"pop3", "-fme", "-ps", "q:\\dir", "pop"});
  // The environment belongs to the whole process. The variable is removed before the ASSERT below,
  // which could leave the test early and let later tests see it.
  unsetenv("ORV_DRIVE_Q");
  ASSERT_EQ(run.list.errors.size(), 1u);
  EXPECT_NE(run.list.errors[0].find(" " + scratch.file("dir") + " "), std::string::npos)
      << run.list.errors[0];
}

// Words that make no whole command, and the version request, end the run before anything is sent.
// Letters can share one word, as in -dfme, where f takes the rest of the word as its value.
TEST_F(Pop3RetrieverTest, CommandLine) {
  struct {
    const char* name;
    std::vector<std::string> words;
    int result;
    const char* shown_first;  // the first thing shown
  } rows[] = {
      {"too few words",
       {"pop3", "box"},
       1,
       "usage: pop3 [-dfFOLDER pPASSWD] <loc_file> <host> [dbg]\n"},
      {"unknown option", {"pop3", "-x", "box", "host"}, 1, "pop3: unknown option -x\nusage: pop3"},
      {"delete twice", {"pop3", "-dd", "box", "host"}, 1, "usage: pop3"},
      {"no host", {"pop3", "-d", "-fme", "box"}, 1, "usage: pop3"},
      {"version", {"pop3", "-v", "x"}, 0, "POP3 version 1.1, 6-Nov-92\n"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Pop3Run run = run_pop3(two_messages, r.words);
    EXPECT_EQ(run.result, r.result);
    EXPECT_TRUE(run.list.messages.starts_with(r.shown_first)) << run.list.messages;
    EXPECT_EQ(run.sent, "");
  }
  Pop3Arguments args;
  std::string problem;
  // Here the values stand in words of their own. The result 1 goes with a complete command, the
  // quotes around the user name are taken off, and the host keeps its port, since splitting that
  // is left to the connection.
  ASSERT_EQ(pop3_parse_arguments(
                {"pop3", "-d", "-f", "\"me\"", "-p", "pw", "box", "host:1110", "2"}, args, problem),
            1);
  EXPECT_TRUE(args.delete_after);
  EXPECT_EQ(args.user, "me");
  EXPECT_EQ(args.password, "pw");
  EXPECT_EQ(args.mailbox, "box");
  EXPECT_EQ(args.host, "host:1110");
  EXPECT_EQ(args.debug_value, 2);
}

TEST_F(Pop3RetrieverTest, NobodyWhenNoUserIsGiven) {
  // The server refuses the user, so the run ends early, but the USER line has been sent by then
  // and is the part that matters.
  Pop3Run run = run_pop3("+OK\r\n-ERR\r\n+OK\r\n", {"pop3", "-ps", box(), "pop"});
  EXPECT_TRUE(run.sent.starts_with("USER nobody\r\n"));
}

// Lines in a body that a reader would take for a separator. The stored mailbox is compared with
// its CRs taken out, so the test holds whatever line end the text mode writes.
std::string without_cr(std::string text) {
  std::erase(text, '\r');
  return text;
}

// A line gets a > in front only if it would pass for a separator in a mailbox. From with a space
// after it is quoted in the From form but not in the control-A form, while two control-A are
// quoted in both. The doubled dot is undone first, so ..From becomes .From, which needs no
// quoting, and >From gains no second mark.
TEST_F(Pop3RetrieverTest, SeparatorLikeBodyLinesAreQuoted) {
  const std::string server =
      "+OK\r\n+OK\r\n+OK\r\n+OK 1 30\r\n+OK\r\nSubject: s\r\n\r\nFrom me to you\r\n"
      ">From kept as is\r\n..From after a dot\r\n\x01\x01 two control-A\r\nFrom\r\n"
      "From: a header-like line\r\n.\r\n+OK bye\r\n";
  struct {
    const char* name;
    std::string before;
    std::string stored;  // after `before`, line ends as LF
  } rows[] = {
      {"From_ mailbox", "",
       "From mailer-daemon DATE\nSubject: s\n\n>From me to you\n>From kept as is\n"
       ".From after a dot\n>\x01\x01 two control-A\nFrom\nFrom: a header-like line\n"},
      {"two control-A mailbox", "\x01\x01\nold\n\x01\x01\n",
       "\x01\x01\nSubject: s\n\nFrom me to you\n>From kept as is\n.From after a dot\n"
       ">\x01\x01 two control-A\nFrom\nFrom: a header-like line\n\x01\x01\n"},
  };
  for (const auto& r : rows) {
    // Byte by byte, the start of a line is not yet known to be From and a space when its first
    // bytes arrive, and the stored text must still be the same.
    for (size_t chunk : {SIZE_MAX, size_t{1}}) {
      SCOPED_TRACE(std::string(r.name) + (chunk == 1 ? ", byte by byte" : ""));
      write_file(box(), r.before);
      Pop3Run run = run_pop3(server, {"pop3", "-fme", "-ps", box(), "pop"}, chunk);
      ASSERT_EQ(run.result, 0) << run.list.messages;
      EXPECT_EQ(without_cr(without_dates(read_file(box()))), r.before + r.stored);
    }
  }
}

// A separator counts only at the start of a line. Without the added line feed it would be glued to
// the old text, as in oldFrom, and the new message would disappear into the previous one.
TEST_F(Pop3RetrieverTest, MailboxWithoutFinalLineFeedGetsOneBeforeTheSeparator) {
  const std::string one_message =
      "+OK\r\n+OK\r\n+OK\r\n+OK 1 30\r\n+OK\r\nSubject: two\r\n\r\nbody\r\n.\r\n+OK bye\r\n";
  for (std::string before : {"From x Mon Jan  1 00:00:00 2024\nold", "\x01\x01\nold"}) {
    SCOPED_TRACE(before);
    write_file(box(), before);
    ASSERT_EQ(run_pop3(one_message, {"pop3", "-fme", "-ps", box(), "pop"}).result, 0);
    std::string after = without_cr(without_dates(read_file(box())));
    // The first byte tells which of the two mailboxes this is, and so which framing to expect.
    EXPECT_EQ(after, before[0] == 'F' ? before + "\nFrom mailer-daemon DATE\nSubject: two\n\nbody\n"
                                      : before + "\n\x01\x01\nSubject: two\n\nbody\n\x01\x01\n");
  }
}

// Takes the mailbox lock, as a reader copying the mailbox would, once the first message has
// been deleted on the server.
class LockingTransport : public ScriptedTransport {
 public:
  LockingTransport(std::string server, std::string box)
      : ScriptedTransport(std::move(server), 1), box_(std::move(box)) {}
  // Receiving is the moment when the retriever waits for the server, so the lock is taken between
  // its steps. If the lock is not free within 200 ms, the next receive tries again, and once it is
  // held no further attempt is made.
  long receive(char* buffer, size_t size, int timeout_ms) override {
    if (!lock.held() && sent.find("DELE 1") != std::string::npos)
      lock.acquire(box_, std::chrono::milliseconds(200));
    return ScriptedTransport::receive(buffer, size, timeout_ms);
  }
  // Public so that the test can see that it was taken and give it back.
  platform::MailboxLock lock;

 private:
  std::string box_;
};

TEST_F(Pop3RetrieverTest, LocalFailureStillEndsWithQuit) {
  // The second message cannot be stored: QUIT makes the server forget the first, which is on
  // disk; the second stays on the server.
  const std::string server =
      "+OK\r\n+OK\r\n+OK\r\n+OK 2 100\r\n"
      "+OK\r\nSubject: one\r\n\r\nfirst\r\n.\r\n+OK deleted\r\n"
      "+OK\r\nSubject: two\r\n\r\nsecond\r\n.\r\n+OK bye\r\n";
  LockingTransport t(server, box());
  RecordingMessageList list;
  NetConnection net(t, list);
  Pop3Retriever pop(net, list);
  // The wait must end while the reader still holds the lock, so that storing the second message
  // fails. A short wait also keeps the test quick.
  pop.set_mailbox_lock_wait(std::chrono::milliseconds(100));
  pop.set_mailbox_lock_hold(std::chrono::milliseconds(0));  // the reader gets its turn at once
  EXPECT_EQ(pop.retrieve({"pop3", "-dfme", "-ps", box(), "pop"}), 1);
  // Shows that the reader really got the lock between the messages, so the write error below comes
  // from the lock.
  EXPECT_TRUE(t.lock.held());
  t.lock.release();
  // RETR 2 has no DELE 2 after it because the message was not stored. QUIT is still needed, as a
  // POP3 server carries out the deletions marked by DELE only when the session ends with it.
  EXPECT_EQ(t.sent, "USER me\r\nPASS s\r\nSTAT\r\nRETR 1\r\nDELE 1\r\nRETR 2\r\nQUIT\r\n");
  EXPECT_EQ(list.errors, std::vector<std::string>{"\n\nPOP ERROR\n\nfile write error\n\n\n"});
  EXPECT_EQ(without_cr(without_dates(read_file(box()))),
            "From mailer-daemon DATE\nSubject: one\n\nfirst\n");
}

// The steps build on each other through the same ids file and mailbox, so their order matters and
// neither is reset between them. Each expected mailbox therefore includes what earlier steps
// stored.
TEST_F(Pop3RetrieverTest, UniqueIdsKeepAMessageFromBeingStoredTwice) {
  const std::string ids = scratch.file("ids");
  const std::string login = "+OK\r\n+OK\r\n+OK\r\n";
  const std::string listing = "+OK 2 100\r\n+OK\r\n1 id-one\r\n2 id-two\r\n.\r\n";
  const std::string one = "+OK\r\nSubject: one\r\n\r\nfirst\r\n.\r\n";
  const std::string two = "+OK\r\nSubject: two\r\n\r\nsecond\r\n.\r\n";
  struct Step {
    const char* name;
    std::string server;
    int result;
    const char* sent;
    const char* box;  // all of it after the step
  } steps[] = {
      {"dropped during the second message", login + listing + one + "+OK\r\n+OK\r\nSubject: t", 1,
       "USER me\r\nPASS s\r\nSTAT\r\nUIDL\r\nRETR 1\r\nDELE 1\r\nRETR 2\r\n",
       "From mailer-daemon DATE\nSubject: one\n\nfirst\n"},
      // The server kept both (no QUIT): the first is deleted unfetched.
      {"next run", login + listing + "+OK\r\n" + two + "+OK\r\n+OK bye\r\n", 0,
       "USER me\r\nPASS s\r\nSTAT\r\nUIDL\r\nDELE 1\r\nRETR 2\r\nDELE 2\r\nQUIT\r\n",
       "From mailer-daemon DATE\nSubject: one\n\nfirst\n"
       "From mailer-daemon DATE\nSubject: two\n\nsecond\n"},
      // A server without UIDL is fetched as before.
      {"server without UIDL",
       login + "+OK 1 50\r\n-ERR unknown command\r\n" + one + "+OK\r\n+OK\r\n", 0,
       "USER me\r\nPASS s\r\nSTAT\r\nUIDL\r\nRETR 1\r\nDELE 1\r\nQUIT\r\n",
       "From mailer-daemon DATE\nSubject: one\n\nfirst\n"
       "From mailer-daemon DATE\nSubject: two\n\nsecond\n"
       "From mailer-daemon DATE\nSubject: one\n\nfirst\n"},
  };
  // Done once before the first step, not in the loop, because the later steps need the messages
  // already stored.
  std::remove(box().c_str());
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    ScriptedTransport t(step.server);
    RecordingMessageList list;
    NetConnection net(t, list);
    Pop3Retriever pop(net, list);
    // This makes the retriever send UIDL after STAT. Without the call, as in the tests above, no
    // ids are asked for.
    pop.remember_ids_in(ids);
    EXPECT_EQ(pop.retrieve({"pop3", "-dfme", "-ps", box(), "pop"}), step.result);
    EXPECT_EQ(t.sent, step.sent);
    EXPECT_EQ(without_cr(without_dates(read_file(box()))), step.box);
  }
}

// What the ids file holds after each kind of run: an id is written the moment its message is
// stored, forgotten once QUIT deleted the message (the server may give the id to new mail),
// and dropped once the server no longer lists it; the account names its port.
TEST_F(Pop3RetrieverTest, IdsFileAfterEachKindOfRun) {
  const std::string ids = scratch.file("ids");
  const std::string login = "+OK\r\n+OK\r\n+OK\r\n";
  const std::string listing = "+OK 2 100\r\n+OK\r\n1 id-one\r\n2 id-two\r\n.\r\n";
  const std::string one = "+OK\r\nSubject: one\r\n\r\nfirst\r\n.\r\n";
  const std::string two = "+OK\r\nSubject: two\r\n\r\nsecond\r\n.\r\n";
  // For delete mode: a reply to DELE follows each message, and the last one answers QUIT.
  const std::string both = one + "+OK\r\n" + two + "+OK\r\n+OK\r\n";
  struct {
    const char* name;
    std::string before;  // the ids file before the run
    std::string server;
    const char* host;
    const char* options;
    std::string after;
  } rows[] = {
      {"delete: both forgotten at QUIT; other accounts stay", "pop3://other@host:110\tx\n",
       login + listing + both, "pop", "-dfme", "pop3://other@host:110\tx\n"},
      {"keep: both recorded under the port", "", login + listing + one + two + "+OK\r\n",
       "pop:2110", "-fme", "pop3://me@pop:2110\tid-one\npop3://me@pop:2110\tid-two\n"},
      {"keep: an id the server no longer lists is dropped", "pop3://me@pop:110\tgone\n",
       login + "+OK 1 50\r\n+OK\r\n1 id-one\r\n.\r\n" + one + "+OK\r\n", "pop", "-fme",
       "pop3://me@pop:110\tid-one\n"},
      // The older form without the port: taken for the server on port 110, then written anew.
      {"an old line is migrated", "me@pop\tid-one\nme@elsewhere\tz\n",
       login + listing + two + "+OK\r\n", "pop", "-fme",
       "me@elsewhere\tz\npop3://me@pop:110\tid-one\npop3://me@pop:110\tid-two\n"},
      {"an old line is no id of another port", "me@pop\tid-one\n",
       login + listing + one + two + "+OK\r\n", "pop:2110", "-fme",
       "me@pop\tid-one\npop3://me@pop:2110\tid-one\npop3://me@pop:2110\tid-two\n"},
      {"connection lost during the second message", "", login + listing + one + "+OK\r\nSub", "pop",
       "-dfme", "pop3://me@pop:110\tid-one\n"},
  };
  // Unlike the steps of the previous test, the rows are independent, so the ids file and the
  // mailbox start anew each time.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    write_file(ids, r.before);
    std::remove(box().c_str());
    ScriptedTransport t(r.server);
    NullMessageList list;
    NetConnection net(t, list);
    Pop3Retriever pop(net, list);
    pop.remember_ids_in(ids);
    // The result is not looked at, since one row loses its connection on purpose and the ids file
    // is what counts.
    pop.retrieve({"pop3", r.options, "-ps", box(), r.host});
    // Accounts that this run does not concern keep their lines unchanged. Those of the current
    // account come after them, in the order of the server's listing.
    EXPECT_EQ(without_times(read_file(ids)), r.after);
  }
}

// Keep mode with a number of days: a message stored that long ago is deleted from the server,
// one stored since stays, and a new one is fetched and kept.
TEST_F(Pop3RetrieverTest, KeepDaysDeletesWhatWasStoredThatLongAgo) {
  // The script differs with the age of the stored message: three days is beyond the two allowed,
  // so a DELE reply comes first, while one day is within them and message 1 gets no command at
  // all.
  const std::string ids = scratch.file("ids");
  const std::string login = "+OK\r\n+OK\r\n+OK\r\n";
  const std::string listing = "+OK 2 100\r\n+OK\r\n1 id-one\r\n2 id-two\r\n.\r\n";
  const std::string two = "+OK\r\nSubject: two\r\n\r\nsecond\r\n.\r\n";
  const int64_t day = 24 * 3600;
  const int64_t now = std::time(nullptr);
  struct {
    const char* name;
    int64_t stored_ago;
    std::string server;
    const char* sent;
  } rows[] = {
      {"stored three days ago", 3 * day, login + listing + "+OK\r\n" + two + "+OK\r\n",
       "USER me\r\nPASS s\r\nSTAT\r\nUIDL\r\nDELE 1\r\nRETR 2\r\nQUIT\r\n"},
      {"stored yesterday", day, login + listing + two + "+OK\r\n",
       "USER me\r\nPASS s\r\nSTAT\r\nUIDL\r\nRETR 2\r\nQUIT\r\n"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // The third field is the time of storing in seconds since the epoch. It is computed from the
    // current time, so the rows keep their ages whenever the test runs.
    write_file(ids, "pop3://me@pop:110\tid-one\t" + std::to_string(now - r.stored_ago) + "\n");
    std::remove(box().c_str());
    ScriptedTransport t(r.server);
    NullMessageList list;
    NetConnection net(t, list);
    Pop3Retriever pop(net, list);
    pop.remember_ids_in(ids);
    EXPECT_EQ(pop.retrieve({"pop3", "-fme", "--keep-days=2", "-ps", box(), "pop"}), 0);
    EXPECT_EQ(t.sent, r.sent);
    // Message 1 was stored by an earlier run according to the ids file, so it is not fetched again
    // in either row, and the mailbox holds the second message alone.
    EXPECT_EQ(without_cr(without_dates(read_file(box()))),
              "From mailer-daemon DATE\nSubject: two\n\nsecond\n");
  }
}

}  // namespace

namespace {

// Blanking has to read the words just as the parser does, or it would leave a password visible or
// spoil another value. Each character becomes an x, so the length stays: secret turns into six and
// pw into two. The word after -f belongs to the user name even if it begins with -p.
TEST(Pop3Arguments, PasswordIsBlankedWhereverTheParserFindsIt) {
  struct {
    std::vector<std::string> words;
    std::vector<std::string> blanked;
  } rows[] = {
      {{"pop3", "-p", "secret", "box", "host"}, {"pop3", "-p", "xxxxxx", "box", "host"}},
      {{"pop3", "-psecret", "box", "host"}, {"pop3", "-pxxxxxx", "box", "host"}},
      {{"pop3", "-dpsecret", "box", "host"}, {"pop3", "-dpxxxxxx", "box", "host"}},
      {{"pop3", "-dp", "secret", "box", "host"}, {"pop3", "-dp", "xxxxxx", "box", "host"}},
      {{"pop3", "-dfme", "-p", "pw", "box"}, {"pop3", "-dfme", "-p", "xx", "box"}},
      // A user name that begins with p is no password; a -p after the options is a mailbox.
      {{"pop3", "-f", "-pname", "box", "host"}, {"pop3", "-f", "-pname", "box", "host"}},
      {{"pop3", "-fpeter", "box", "-pbox"}, {"pop3", "-fpeter", "box", "-pbox"}},
  };
  for (const auto& r : rows) {
    // A copy, because blanking overwrites the characters in place and the original words are still
    // needed for the comparison.
    std::vector<std::string> words = r.words;
    std::vector<char*> argv;
    // The pointers lead into the strings' own buffers, so words must not be changed in size or
    // moved from until the result has been read.
    for (std::string& w : words) argv.push_back(w.data());
    Pop3Arguments args;
    std::string problem;
    // Whether the words make a whole command does not matter here, only what was taken.
    static_cast<void>(pop3_parse_arguments(r.words, args, problem));
    blank_password_arguments(static_cast<int>(argv.size()), argv.data());
    std::vector<std::string> after(argv.begin(), argv.end());
    EXPECT_EQ(after, r.blanked) << r.words[1];
    // What was blanked is exactly what the parser took as the password.
    bool blanked_any = after != r.words;
    // Ties both functions together: a change to how options are read in one of them must be made
    // in the other too, or a row here fails.
    EXPECT_EQ(blanked_any, args.password.has_value()) << r.words[1];
  }
}

}  // namespace

}  // namespace orv
