/*
 * Runs the sender against a scripted relay held in memory and compares the exact bytes it writes,
 * its result and what it reports to the message list. Most tests go through run_smtp, which wires
 * transport, connection and sender together and copies out what they leave behind. Tests that set
 * a failure or a timeout before sending, or read the transport's counters after it, build those
 * objects themselves. The relay hands out its replies in order without looking at what was sent,
 * so a script needs one reply per expected step, and a wrong command shows only when the sent
 * bytes are compared.
 */
#include "spooler/smtp_sender.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/spooler/scripted_transport.h"
#include "tests/support/test_support.h"

namespace orv {

namespace {

// Replies in dialogue order: greeting, HELO, MAIL, RCPT, DATA, end of text, QUIT. There is one
// RCPT reply, so it fits runs with a single recipient; a second RCPT would be answered by the 354.
const std::string ok_server =
    "220 relay ready\r\n250 hello\r\n250 sender ok\r\n250 rcpt ok\r\n354 go\r\n250 queued\r\n221 "
    "bye\r\n";

// Holds copies, because the transport and the sender are gone once run_smtp returns.
struct SmtpRun {
  SmtpResult result;
  std::string sent;
  RecordingMessageList list;
  SmtpState final_state;
};

// `words` is the whole command line, program name first. `chunk` caps the bytes given per receive:
// 1 splits each reply at every byte, even between CR and LF.
SmtpRun run_smtp(const std::string& server, std::vector<std::string> words,
                 size_t chunk = SIZE_MAX) {
  ScriptedTransport t(server, chunk);
  SmtpRun run;
  NetConnection net(t, run.list);
  SmtpSender sender(net, run.list);
  run.result = sender.send(words);
  run.sent = t.sent;
  run.final_state = sender.final_state();
  return run;
}

class SmtpSenderTest : public ::testing::Test {
 protected:
  // Each call overwrites the same file and returns the same path, so a test has one message at a
  // time; a path kept from an earlier call then names the newer text.
  std::string message(const std::string& text) {
    orv_test::write_file(scratch.file("msg"), text);
    return scratch.file("msg");
  }
  orv_test::ScratchDir scratch;
};

TEST_F(SmtpSenderTest, WholeTransaction) {
  std::string file = message("Subject: hi\r\n\r\nbody\r\n");
  for (size_t chunk : {SIZE_MAX, size_t{1}}) {
    SmtpRun run = run_smtp(
        ok_server, {"sendmail", file, "relay.example", "me@orv.example", "you@there"}, chunk);
    EXPECT_EQ(run.result, SmtpResult::sent);
    EXPECT_EQ(run.final_state, SmtpState::done);
    // The HELO name is the domain of the sender's address, not the relay's name.
    EXPECT_EQ(run.sent,
              "HELO orv.example\r\nMAIL FROM:<me@orv.example>\r\nRCPT TO:<you@there>\r\nDATA\r\n"
              "Subject: hi\r\n\r\nbody\r\n.\r\nQUIT\r\n");
    EXPECT_TRUE(run.list.errors.empty());
    EXPECT_EQ(run.list.messages, "");
  }
}

TEST_F(SmtpSenderTest, MessageText) {
  // A dot is doubled only at the start of a line. In the long row the dot after 1019 x's is in
  // mid-line and stays single, although the line is read in pieces, while ".next" becomes
  // "..next". The CR NUL row gives its length, 9, because a plain literal would end at the NUL.
  struct {
    const char* name;
    std::string text;
    std::string sent;
  } rows[] = {
      {"dot-stuffing", ".hidden\n.\nx.y\n", "..hidden\r\n..\r\nx.y\r\n.\r\n"},
      {"no final newline", "last line", "last line\r\n.\r\n"},
      {"empty message", "", ".\r\n"},
      {"bare CR goes as CR NUL", std::string("a\rb\n"), std::string("a\r\0b\r\n.\r\n", 9)},
      {"two control-A lines are left out", "\x01\x01\nbody\n\x01\x01\n", "body\r\n.\r\n"},
      {"dot after a line longer than the read", std::string(1019, 'x') + ".tail\n.next\n",
       std::string(1019, 'x') + ".tail\r\n..next\r\n.\r\n"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // Written in binary, read back as a text file: its LF lines are lines as well.
    SmtpRun run = run_smtp(ok_server, {"sendmail", message(r.text), "relay", "me@x", "you@y"});
    EXPECT_EQ(run.result, SmtpResult::sent);
    // Cuts out the text with its closing dot: from after the first "DATA\r\n" (6 bytes) up to the
    // last "QUIT\r\n".
    size_t start = run.sent.find("DATA\r\n") + 6;
    size_t end = run.sent.rfind("QUIT\r\n");
    EXPECT_EQ(run.sent.substr(start, end - start), r.sent);
  }
}

TEST_F(SmtpSenderTest, Addresses) {
  // A bare name gets the relay as its domain. With several @ the first two parts stay as the
  // mailbox and the rest become a route, last host first: a@b@c@d gives @d,@c:a@b. Special
  // characters get a backslash each, and so does each byte of a two-byte UTF-8 letter.
  struct {
    const char* address;
    const char* form;
  } rows[] = {
      {"jones", "jones@relay.example"},
      {"a@b", "a@b"},
      {"a@b@c@d", "@d,@c:a@b"},
      {"a@b@c", "@c:a@b"},
      {"smith,john@x", "smith\\,john@x"},
      {"x<y>@z", "x\\<y\\>@z"},
      {"caf\xc3\xa9@x", "caf\\\xc3\\\xa9@x"},
      {"tab\there@x", "tab\\\there@x"},
  };
  for (const auto& r : rows)
    EXPECT_EQ(smtp_address_form(r.address, "relay.example"), r.form) << r.address;
}

// Without a domain the sender's bare name serves as the HELO name, and its address takes the
// relay's host with the port cut off. The quotes around "Jo Ann" are dropped and the space goes
// out unescaped.
TEST_F(SmtpSenderTest, SenderWithoutDomainAndRelayWithPort) {
  SmtpRun run =
      run_smtp(ok_server, {"sendmail", message("x\n"), "127.0.0.1:2525", "jones", "\"Jo Ann\"@h"});
  EXPECT_EQ(run.result, SmtpResult::sent);
  EXPECT_NE(run.sent.find("HELO jones\r\nMAIL FROM:<jones@127.0.0.1>\r\nRCPT TO:<Jo Ann@h>\r\n"),
            std::string::npos)
      << run.sent;
}

TEST_F(SmtpSenderTest, Replies) {
  // What the sender writes in a whole transaction; a refusal ends it where it falls, with
  // nothing more sent (no QUIT, no half-written command).
  const std::string whole =
      "HELO x\r\nMAIL FROM:<me@x>\r\nRCPT TO:<you@y>\r\nDATA\r\nBODY\r\n.\r\nQUIT\r\n";
  // The error expected is the last reply read, its CR LF turned into LF. So the refused greeting
  // reports 503, the answer to HELO, and not 554.
  struct {
    const char* name;
    std::string server;
    SmtpResult result;
    const char* error;    // the error report, "" for none
    std::string sent;     // all the sender wrote
    const char* message;  // a plain line shown on success
  } rows[] = {
      {"multi-line greeting",
       "220-first\r\n220-second\r\n220 ready\r\n250 h\r\n250 s\r\n250 r\r\n354 g\r\n250 q\r\n221 "
       "b\r\n",
       SmtpResult::sent, "", whole, ""},
      {"251 to RCPT is accepted",
       "220 r\r\n250 h\r\n250 s\r\n251 forwarded\r\n354 g\r\n250 q\r\n221 b\r\n", SmtpResult::sent,
       "", whole, ""},
      {"250 to DATA fails without sending the text",
       "220 r\r\n250 h\r\n250 s\r\n250 r\r\n250 odd\r\n", SmtpResult::transfer_failed, "250 odd\n",
       "HELO x\r\nMAIL FROM:<me@x>\r\nRCPT TO:<you@y>\r\nDATA\r\n", ""},
      {"refused recipient",
       "220 r\r\n250 h\r\n250 s\r\n550 5.1.1 <you@y>: Recipient address rejected\r\n",
       SmtpResult::transfer_failed, "550 5.1.1 <you@y>: Recipient address rejected\n",
       "HELO x\r\nMAIL FROM:<me@x>\r\nRCPT TO:<you@y>\r\n", ""},
      {"refused sender", "220 r\r\n250 h\r\n553 no such sender\r\n", SmtpResult::transfer_failed,
       "553 no such sender\n", "HELO x\r\nMAIL FROM:<me@x>\r\n", ""},
      // HELO still goes after a refused greeting; the check comes before MAIL FROM is sent.
      {"refused greeting", "554 go away\r\n503 bad sequence\r\n", SmtpResult::transfer_failed,
       "503 bad sequence\n", "HELO x\r\n", ""},
      {"refused HELO", "220 r\r\n501 bad domain\r\n", SmtpResult::transfer_failed,
       "501 bad domain\n", "HELO x\r\n", ""},
      {"text refused", "220 r\r\n250 h\r\n250 s\r\n250 r\r\n354 g\r\n552 too big\r\n",
       SmtpResult::transfer_failed, "552 too big\n",
       "HELO x\r\nMAIL FROM:<me@x>\r\nRCPT TO:<you@y>\r\nDATA\r\nBODY\r\n.\r\n", ""},
      {"closed before the greeting", "", SmtpResult::transfer_failed, "451 Receive timeout\n", "",
       ""},
      {"closed after accepting, before QUIT's reply",
       "220 r\r\n250 h\r\n250 s\r\n250 r\r\n354 g\r\n250 q\r\n", SmtpResult::sent, "", whole,
       "250 OK\n"},
      {"reply number after a prefix",
       "220 r\r\n250 h\r\n250 s\r\n250 r\r\n354 g\r\n  250 q\r\n221 b\r\n", SmtpResult::sent, "",
       whole, ""},
  };
  for (const auto& r : rows) {
    for (size_t chunk : {SIZE_MAX, size_t{1}}) {  // the replies whole, and a byte at a time
      SCOPED_TRACE(std::string(r.name) + (chunk == 1 ? ", a byte at a time" : ""));
      SmtpRun run =
          run_smtp(r.server, {"sendmail", message("BODY\n"), "relay", "me@x", "you@y"}, chunk);
      EXPECT_EQ(run.result, r.result);
      if (*r.error) {
        // Stops the test here, as the next line would index an empty vector if nothing had been
        // reported.
        ASSERT_EQ(run.list.errors.size(), 1u);
        EXPECT_EQ(run.list.errors[0], r.error);
      } else {
        EXPECT_TRUE(run.list.errors.empty());
      }
      EXPECT_EQ(run.sent, r.sent);
      // An empty `message` means "not compared" rather than "nothing shown": error reports land in
      // `messages` too, so the failing rows have text there.
      if (*r.message) {
        EXPECT_EQ(run.list.messages, r.message);
      }
    }
  }
}

// The script still holds an answer for c@x, so a sender that carried on would show a third RCPT.
// The acceptance of a@x does not save the run: no DATA follows, and nobody gets the message.
TEST_F(SmtpSenderTest, EveryRecipientAndStopAtTheFirstRefusal) {
  SmtpRun run = run_smtp("220 r\r\n250 h\r\n250 s\r\n250 a\r\n550 no b\r\n250 c\r\n",
                         {"sendmail", message("x\n"), "relay", "me@x", "a@x", "b@x", "c@x"});
  EXPECT_EQ(run.result, SmtpResult::transfer_failed);
  EXPECT_EQ(run.sent, "HELO x\r\nMAIL FROM:<me@x>\r\nRCPT TO:<a@x>\r\nRCPT TO:<b@x>\r\n");
  EXPECT_EQ(run.list.errors, std::vector<std::string>{"550 no b\n"});
}

// A recipient word starting with "-" names a file with one address per line, ended by CR LF or LF.
// Each line becomes its own RCPT, hence the two 250 replies in this script.
TEST_F(SmtpSenderTest, RecipientsFile) {
  orv_test::write_file(scratch.file("rcpts"), "one@x\r\n\"two words\"@y\n");
  SmtpRun run =
      run_smtp("220 r\r\n250 h\r\n250 s\r\n250 a\r\n250 b\r\n354 g\r\n250 q\r\n221 b\r\n",
               {"sendmail", message("x\n"), "relay", "me@x", "-" + scratch.file("rcpts")});
  EXPECT_EQ(run.result, SmtpResult::sent);
  EXPECT_NE(run.sent.find("RCPT TO:<one@x>\r\nRCPT TO:<two words@y>\r\nDATA"), std::string::npos)
      << run.sent;

  // Assigning a new run replaces the old list as well, so only this run's errors are compared.
  run = run_smtp(ok_server,
                 {"sendmail", message("x\n"), "relay", "me@x", "-" + scratch.file("none")});
  EXPECT_EQ(run.result, SmtpResult::transfer_failed);
  EXPECT_EQ(run.list.errors, std::vector<std::string>{"Cannot open file of recipient names"});
}

TEST_F(SmtpSenderTest, RunsThatNeverStart) {
  SmtpRun run = run_smtp(ok_server, {"sendmail", "file"});
  EXPECT_EQ(run.result, SmtpResult::usage_error);
  EXPECT_EQ(run.list.errors,
            std::vector<std::string>{
                "501 usage: sendmail <file> <gateway> <fromuser> <touser_list>\nVersion 1.0\n"});

  run = run_smtp(ok_server, {"sendmail", scratch.file("missing"), "relay", "me", "you"});
  EXPECT_EQ(run.result, SmtpResult::file_unreadable);
  EXPECT_EQ(run.list.errors, std::vector<std::string>{"\n554 mail file unreadable\n"});
  EXPECT_EQ(run.sent, "");

  // Built by hand because fail_connect must be set before the send.
  ScriptedTransport t;
  t.fail_connect = true;
  RecordingMessageList list;
  NetConnection net(t, list);
  SmtpSender sender(net, list);
  EXPECT_EQ(sender.send({"sendmail", message("x\n"), "relay", "me", "you"}),
            SmtpResult::no_connection);
  // "Connection refused" is the Linux text for error 111, which the scripted transport gives as
  // its last error.
  EXPECT_EQ(list.errors, std::vector<std::string>{"Failed to connect to relay\nError \nnet_connect "
                                                  "connect error(Connection refused)\n"});
  // Port 25 is used when the relay word carries none.
  EXPECT_EQ(t.ports, std::vector<uint16_t>{25});
}

TEST_F(SmtpSenderTest, ProgressAdvancesModuloFive) {
  // The text is 301 bytes with its newline: two full steps of 129 make 258, giving progress 3 and
  // 4, and the 43 bytes left over add no step.
  SmtpRun run = run_smtp(ok_server,
                         {"sendmail", message(std::string(300, 'x') + "\n"), "relay", "me", "you"});
  ASSERT_EQ(run.result, SmtpResult::sent);
  // one before the transaction, one as the text starts, one per 129 bytes of text
  std::vector<std::pair<int, int>> expected = {{1, 5}, {2, 5}, {3, 5}, {4, 5}};
  EXPECT_EQ(run.list.progress_calls, expected);
}

TEST_F(SmtpSenderTest, EachReplyWaitsTheBoundOfItsStep) {
  std::string file = message("Subject: hi\r\n\r\nbody\r\n");
  ScriptedTransport t(ok_server, 1);
  NullMessageList list;
  NetConnection net(t, list);
  // Four different values, so that a recorded wait tells which bound it came from.
  net.timeouts = NetTimeouts{10, 20, 30, 40};
  SmtpSender sender(net, list);
  ASSERT_EQ(sender.send({"sendmail", file, "relay.example", "me@x", "you@y"}), SmtpResult::sent);
  // One receive per byte: the answer to the end of the text ("250 queued\r\n") waits longest.
  EXPECT_EQ(std::count(t.receive_timeouts.begin(), t.receive_timeouts.end(), 40), 12);
  // All other replies wait 30, from the greeting to the answer to QUIT.
  EXPECT_EQ(std::count(t.receive_timeouts.begin(), t.receive_timeouts.end(), 30),
            static_cast<long>(ok_server.size()) - 12);
  EXPECT_EQ(t.connect_timeouts, std::vector<int>{10});
}

TEST_F(SmtpSenderTest, SilentRelayEndsTheDialogueAtTheFirstLostReply) {
  std::string file = message("Subject: hi\r\n\r\nbody\r\n");
  ScriptedTransport t("");
  t.fail_at_end = true;  // the wait for the greeting runs out
  RecordingMessageList list;
  NetConnection net(t, list);
  SmtpSender sender(net, list);
  EXPECT_EQ(sender.send({"sendmail", file, "relay.example", "me@x", "you@y"}),
            SmtpResult::transfer_failed);
  EXPECT_EQ(t.receives, 1);  // no HELO sent into the silence, no second wait
  EXPECT_EQ(t.sent, "");
  // A failed receive is reported in the same words as a connection closed before the greeting.
  EXPECT_EQ(list.errors, std::vector<std::string>{"451 Receive timeout\n"});
  EXPECT_TRUE(sender.failure_is_temporary());
}

// The number starts with 220 but is too large for a 64-bit integer, so it must not pass as a 220,
// whether by its first digits or by wrapping round.
TEST_F(SmtpSenderTest, HugeReplyCodeIsNoCode) {
  std::string file = message("Subject: hi\r\n\r\nbody\r\n");
  SmtpRun run = run_smtp("22099999999999999999999 hi\r\n250 h\r\n",
                         {"sendmail", file, "relay.example", "me@x", "you@y"});
  EXPECT_EQ(run.result, SmtpResult::transfer_failed);
  // The greeting itself is reported, not the "250 h" queued behind it: a reply without a code ends
  // the dialogue there, whereas a 554 greeting is still followed by HELO.
  EXPECT_EQ(run.list.errors, std::vector<std::string>{"22099999999999999999999 hi\n"});
}

}  // namespace

}  // namespace orv
