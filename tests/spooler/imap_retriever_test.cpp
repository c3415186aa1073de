// The IMAP retriever over a scripted server: what it sends in each state, what it stores, and
// what it remembers between runs.
#include "spooler/imap_retriever.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/mail_security.h"
#include "platform/text/base64.h"
#include "spooler/imap_seen_uids.h"
#include "spooler/sasl_oauth.h"
#include "spooler/smtp_auth.h"
#include "spooler/spooler_login.h"
#include "tests/spooler/scripted_transport.h"
#include "tests/support/test_support.h"

namespace orv {
namespace {

// Writes text as an IMAP literal: its size in bytes in braces, CR LF, then the bytes themselves.
// Taking the size from the text keeps the scripts right when a message is changed.
std::string literal(const std::string& text) {
  return "{" + std::to_string(text.size()) + "}\r\n" + text;
}

// Naming the capabilities in the greeting saves the client a CAPABILITY command, which keeps the
// tags below fixed. SASL-IR allows the login data on the AUTHENTICATE line, and UIDPLUS allows an
// expunge limited to given UIDs.
const std::string greeting_plain =
    "* OK [CAPABILITY IMAP4rev1 SASL-IR AUTH=PLAIN UIDPLUS] ready\r\n";
// Each oddity tests one storing rule. The body line starting with "From " must get a '>' so that
// it doesn't look like a separator, ".dot" must stay as it is, and the missing last line end must
// be added. The folded Message-ID of the second message checks that a header continued on the next
// line is still recognised.
const std::string msg1 =
    "From: a@b\r\nMessage-ID: <1@x>\r\nSubject: one\r\n\r\nFrom here on\r\n.dot\r\nlast";
const std::string msg2 = "From: c@d\r\nMessage-ID:\r\n <2@x>\r\n\r\ntwo\r\n";
// How they look in the mailbox after the separator line, as the POP3 retriever stores them.
const std::string stored1 =
    "From: a@b\nMessage-ID: <1@x>\nSubject: one\n\n>From here on\n.dot\nlast\n";
const std::string stored2 = "From: c@d\nMessage-ID:\n <2@x>\n\ntwo\n";

// A0001 login, A0002 select, A0003 search: the server's side of a session up to the fetch.
std::string up_to_fetch(const std::string& uids, int exists, uint32_t validity = 7) {
  // The tags are written out, so the script fits just a client that sends login, select and search
  // in this order and nothing between them. Callers continue with A0004. The validity stays at 7
  // unless a test changes it, so UIDs remembered by one run still count in the next.
  return greeting_plain + "A0001 OK [CAPABILITY IMAP4rev1 UIDPLUS] Logged in\r\n* " +
         std::to_string(exists) + " EXISTS\r\n* OK [UIDVALIDITY " + std::to_string(validity) +
         "] ok\r\nA0002 OK [READ-WRITE] selected\r\n* SEARCH " + uids + "\r\nA0003 OK done\r\n";
}

// What one run leaves behind. The result starts at -1, which none of the tests expects, so a run
// that never set it can't pass.
struct ImapRun {
  int result = -1;
  ImapState state = ImapState::greeting;
  std::string sent, sent_in_clear, box;
  RecordingMessageList list;
};

class ImapRetrieverTest : public ::testing::Test {
 protected:
  // Each call is a separate session with a new connection and retriever, but the UID file and the
  // mailbox stay in the scratch directory for the whole test. That is how a second run knows what
  // the first one fetched, and why box holds the messages of all runs so far.
  ImapRun run(const std::string& server, bool delete_after = true) {
    // Implicit TLS: the scripted upgrade comes before the greeting.
    ScriptedTransport t(args.security == MailSecurity::tls ? ScriptedTransport::tls_marker + server
                                                           : server);
    // Declared before the connection and the retriever because both are given its message list.
    ImapRun r;
    NetConnection net(t, r.list);
    ImapRetriever imap(net, r.list);
    imap.remember_uids_in(scratch.file("imapids"));
    args.delete_after = delete_after;
    r.result = imap.retrieve_parsed(args);
    r.state = imap.final_state();
    r.sent = t.sent;
    // Without a TLS start everything sent was in the clear, so the whole of it is reported as
    // such.
    r.sent_in_clear = t.tls_starts.empty() ? t.sent : t.sent_in_clear;
    r.box = orv_test::read_file(scratch.file("box"));
    return r;
  }
  // The stored messages without their separator lines' dates.
  static std::string texts(const std::string& box) {
    // Separator lines carry a date that changes from run to run, so each is replaced by "--". Body
    // lines beginning with "From " are stored with a '>' in front and are therefore not mistaken
    // for one.
    std::string out;
    size_t at = 0;
    while (at < box.size()) {
      size_t end = box.find('\n', at);
      std::string line = box.substr(at, end - at + 1);
      out += line.starts_with("From mailer-daemon ") ? "--\n" : line;
      at = end + 1;
    }
    return out;
  }
  // The starting point is a password login over implicit TLS. The fixture is built anew for each
  // test, so a test may change args without affecting another, but changes do carry over between
  // the runs inside one test.
  void SetUp() override {
    args.user = "ann";
    args.password = "s3cret";
    args.mailbox = scratch.file("box");
    args.host = "imap.example";
    args.imap = true;
    args.security = MailSecurity::tls;
  }
  orv_test::ScratchDir scratch;
  Pop3Arguments args;
};

TEST_F(ImapRetrieverTest, FetchesStoresAsPop3AndExpunges) {
  // The second FETCH puts FLAGS before the UID, so items have to be found by name and not by
  // position.
  ImapRun r = run(up_to_fetch("3 4", 2) + "* 1 FETCH (UID 3 BODY[] " + literal(msg1) +
                  ")\r\n* 2 FETCH (FLAGS (\\Recent) UID 4 BODY[] " + literal(msg2) +
                  ")\r\nA0004 OK fetched\r\nA0005 OK stored\r\n* 1 EXPUNGE\r\n* 1 EXPUNGE\r\n"
                  "A0006 OK expunged\r\n* BYE\r\nA0007 OK bye\r\n");
  EXPECT_EQ(r.result, 0) << r.list.messages;
  // Adjacent UIDs are sent as a range, 3:4. BODY.PEEK leaves the messages unread on the server,
  // and they are flagged as deleted after the fetch has been answered, so a failure during it
  // loses nothing.
  EXPECT_EQ(r.sent,
            "A0001 AUTHENTICATE PLAIN AGFubgBzM2NyZXQ=\r\nA0002 SELECT \"INBOX\"\r\n"
            "A0003 UID SEARCH ALL\r\nA0004 UID FETCH 3:4 (UID BODY.PEEK[])\r\n"
            "A0005 UID STORE 3:4 +FLAGS.SILENT (\\Deleted)\r\nA0006 UID EXPUNGE 3:4\r\n"
            "A0007 LOGOUT\r\n");
  EXPECT_EQ(texts(r.box), "--\n" + stored1 + "--\n" + stored2);
  // The message list is for display, so neither the password nor the encoded login line may turn
  // up in it.
  EXPECT_EQ(r.list.messages.find("s3cret"), std::string::npos);
  EXPECT_EQ(r.list.messages.find("AGFubgBzM2NyZXQ="), std::string::npos);
  // Expunged: nothing left to remember for the account.
  EXPECT_EQ(orv_test::read_file(scratch.file("imapids")), "");
}

TEST_F(ImapRetrieverTest, KeepFlagsSeenAndASecondRunFetchesNothing) {
  const std::string fetch = "* 1 FETCH (UID 3 BODY[] " + literal(msg1) +
                            ")\r\n* 2 FETCH (UID 4 BODY[] " + literal(msg2) +
                            ")\r\nA0004 OK fetched\r\nA0005 OK stored\r\nA0006 OK bye\r\n";
  // With keeping on, the messages are marked \Seen and no expunge is sent, so the server will list
  // them again next time.
  ImapRun first = run(up_to_fetch("3 4", 2) + fetch, false);
  EXPECT_EQ(first.result, 0) << first.list.messages;
  EXPECT_NE(first.sent.find("A0005 UID STORE 3:4 +FLAGS.SILENT (\\Seen)\r\nA0006 LOGOUT\r\n"),
            std::string::npos)
      << first.sent;
  // The search still returns 3 and 4, but both are in the UID file, so LOGOUT follows directly as
  // A0004.
  ImapRun second = run(up_to_fetch("3 4", 2) + "A0004 OK bye\r\n", false);
  EXPECT_EQ(second.result, 0) << second.list.messages;
  EXPECT_EQ(second.sent.find("FETCH"), std::string::npos) << second.sent;
  EXPECT_EQ(second.box, first.box);
  // With the delete switch on the third run, the kept messages go without being fetched.
  ImapRun third =
      run(up_to_fetch("3 4", 2) + "A0004 OK stored\r\nA0005 OK expunged\r\nA0006 OK bye\r\n");
  EXPECT_EQ(third.result, 0) << third.list.messages;
  EXPECT_NE(third.sent.find("A0004 UID STORE 3:4 +FLAGS.SILENT (\\Deleted)\r\n"
                            "A0005 UID EXPUNGE 3:4\r\n"),
            std::string::npos)
      << third.sent;
  EXPECT_EQ(third.box, first.box);
}

// IDLE: the run ends idling instead of LOGOUT; an EXISTS while idling is news, and resume()
// ends IDLE, fetches on the same session and idles again.
TEST_F(ImapRetrieverTest, IdleBetweenFetches) {
  ScriptedTransport t(ScriptedTransport::tls_marker + up_to_fetch("3", 1) +
                      "* 1 FETCH (UID 3 BODY[] " + literal(msg1) +
                      ")\r\nA0004 OK\r\nA0005 OK\r\nA0006 OK\r\nA0007 OK bye\r\n");
  // Shared by both sessions below, so its text holds the messages of both when an assertion prints
  // it.
  RecordingMessageList list;
  NetConnection net(t, list);
  ImapRetriever imap(net, list);
  imap.remember_uids_in(scratch.file("imapids"));
  // This permits idling but doesn't force it; the server must offer IDLE as well.
  imap.allow_idle(true);
  args.delete_after = true;
  // A server without IDLE: LOGOUT as before.
  ASSERT_EQ(imap.retrieve_parsed(args), 0) << list.messages;
  EXPECT_FALSE(imap.idling());
  EXPECT_TRUE(t.sent.ends_with("A0007 LOGOUT\r\n")) << t.sent;

  const std::string with_idle =
      std::string("* OK [CAPABILITY IMAP4rev1 SASL-IR AUTH=PLAIN UIDPLUS IDLE] ready\r\n");
  ScriptedTransport t2(
      ScriptedTransport::tls_marker + with_idle +
      "A0001 OK [CAPABILITY IMAP4rev1 UIDPLUS IDLE] in\r\n* 1 EXISTS\r\n"
      "* OK [UIDVALIDITY 7] ok\r\nA0002 OK sel\r\n* SEARCH 3\r\nA0003 OK\r\n"
      "* 1 FETCH (UID 3 BODY[] " +
      literal(msg1) +
      ")\r\nA0004 OK\r\nA0005 OK\r\nA0006 OK\r\n+ idling\r\n"
      "* OK Still here\r\n* 2 EXISTS\r\nA0007 OK idle done\r\nA0008 OK\r\n* SEARCH 4\r\n"
      "A0009 OK\r\n* 2 FETCH (UID 4 BODY[] " +
      literal(msg2) + ")\r\nA0010 OK\r\nA0011 OK\r\nA0012 OK\r\n+ idling\r\n");
  NetConnection net2(t2, list);
  ImapRetriever idler(net2, list);
  // A UID file of its own and an empty mailbox make this an independent first run, so the
  // comparison at the end sees just the two messages of this session.
  idler.remember_uids_in(scratch.file("imapids2"));
  idler.allow_idle(true);
  std::filesystem::remove(scratch.file("box"));
  ASSERT_EQ(idler.retrieve_parsed(args), 0) << list.messages;
  EXPECT_TRUE(idler.idling());
  EXPECT_TRUE(t2.sent.ends_with("A0006 UID EXPUNGE 3\r\nA0007 IDLE\r\n")) << t2.sent;
  // While idling the script sends "* OK Still here" and then "* 2 EXISTS"; the second line is the
  // news.
  EXPECT_TRUE(idler.idle_news());
  // The tagged answer to IDLE can come after DONE and not before, hence A0007 OK is read here. A
  // NOOP and a new search follow without another login or SELECT, and UID 4 goes through the same
  // fetch, flag and expunge steps as UID 3. Since IDLE takes a tag as well, the second one is
  // A0013.
  ASSERT_EQ(idler.resume(), 0) << list.messages;
  EXPECT_TRUE(idler.idling());
  EXPECT_TRUE(
      t2.sent.ends_with("A0007 IDLE\r\nDONE\r\nA0008 NOOP\r\nA0009 UID SEARCH ALL\r\n"
                        "A0010 UID FETCH 4 (UID BODY.PEEK[])\r\n"
                        "A0011 UID STORE 4 +FLAGS.SILENT (\\Deleted)\r\n"
                        "A0012 UID EXPUNGE 4\r\nA0013 IDLE\r\n"))
      << t2.sent;
  EXPECT_EQ(texts(orv_test::read_file(scratch.file("box"))), "--\n" + stored1 + "--\n" + stored2);
  // The server goes away while idling: no news, and the next fetch starts a session anew.
  EXPECT_FALSE(idler.idle_news());
}

// Keep days: the kept messages the server got before the limit go once stored, the others stay.
TEST_F(ImapRetrieverTest, KeptMessagesPastTheirDaysAreExpunged) {
  ImapRun first = run(up_to_fetch("3 4", 2) + "* 1 FETCH (UID 3 BODY[] " + literal(msg1) +
                          ")\r\n* 2 FETCH (UID 4 BODY[] " + literal(msg2) +
                          ")\r\nA0004 OK\r\nA0005 OK\r\nA0006 OK bye\r\n",
                      false);
  ASSERT_EQ(first.result, 0) << first.list.messages;
  // The limit is set after the first run, so that run stores 3 and 4 and expunges neither.
  args.keep_days = 30;
  // The search by date answers 3 and 5. UID 3 is already stored and can go at once; 5 is new, so
  // it has to be fetched and stored first, although it is past the limit too. UID 4 is known and
  // within its days, so it is neither fetched nor deleted.
  ImapRun second =
      run(up_to_fetch("3 4 5", 3) + "* SEARCH 3 5\r\nA0004 OK\r\n* 3 FETCH (UID 5 BODY[] " +
              literal("Subject: old and new\r\n\r\nx\r\n") +
              ")\r\nA0005 OK\r\nA0006 OK\r\nA0007 OK\r\nA0008 OK\r\nA0009 OK bye\r\n",
          false);
  EXPECT_EQ(second.result, 0) << second.list.messages;
  // The date in this command depends on the day the test runs, so its line is located by its
  // beginning and the comparison starts after its line end.
  const size_t before = second.sent.find("A0004 UID SEARCH BEFORE ");
  ASSERT_NE(before, std::string::npos) << second.sent;
  // The UIDs are given as 3,5 because a range 3:5 would delete the kept message 4 along with them.
  EXPECT_EQ(second.sent.substr(second.sent.find("\r\n", before) + 2),
            "A0005 UID FETCH 5 (UID BODY.PEEK[])\r\nA0006 UID STORE 5 +FLAGS.SILENT (\\Seen)\r\n"
            "A0007 UID STORE 3,5 +FLAGS.SILENT (\\Deleted)\r\nA0008 UID EXPUNGE 3,5\r\n"
            "A0009 LOGOUT\r\n");
  // What is left to remember: the one still on the server.
  EXPECT_EQ(orv_test::read_file(scratch.file("imapids")),
            "imap://ann@imap.example/INBOX\t7\t4\t<2@x>\n");
}

// UIDs mean something only under the validity they were given with. When it goes from 7 to 8 the
// remembered UID 3 says nothing about 10 or 11, so their Message-ID headers are fetched first.
// <1@x> is known and its body isn't fetched again; <2@x> is new and UID 11 is fetched whole.
// Without this step a rebuilt folder would be delivered twice.
TEST_F(ImapRetrieverTest, AChangedUidValidityIsCheckedByMessageId) {
  ImapRun first = run(up_to_fetch("3", 1, 7) + "* 1 FETCH (UID 3 BODY[] " + literal(msg1) +
                          ")\r\nA0004 OK\r\nA0005 OK\r\nA0006 OK bye\r\n",
                      false);
  ASSERT_EQ(first.result, 0) << first.list.messages;
  // The folder was rebuilt: the same message under a new UID, and a new one.
  ImapRun second = run(
      up_to_fetch("10 11", 2, 8) + "* 1 FETCH (UID 10 BODY[HEADER.FIELDS (MESSAGE-ID)] " +
          literal("Message-ID: <1@x>\r\n\r\n") +
          ")\r\n* 2 FETCH (UID 11 BODY[HEADER.FIELDS (MESSAGE-ID)] " +
          literal("Message-ID:\r\n <2@x>\r\n\r\n") + ")\r\nA0004 OK\r\n* 2 FETCH (UID 11 BODY[] " +
          literal(msg2) + ")\r\nA0005 OK\r\nA0006 OK\r\nA0007 OK bye\r\n",
      false);
  EXPECT_EQ(second.result, 0) << second.list.messages;
  EXPECT_NE(second.sent.find("A0004 UID FETCH 10:11 (UID BODY.PEEK[HEADER.FIELDS (MESSAGE-ID)])"
                             "\r\nA0005 UID FETCH 11 (UID BODY.PEEK[])\r\n"),
            std::string::npos)
      << second.sent;
  EXPECT_EQ(texts(second.box), "--\n" + stored1 + "--\n" + stored2);
  // The record of <1@x> moved to its new UID, and nothing is left under validity 7.
  const std::string ids = orv_test::read_file(scratch.file("imapids"));
  EXPECT_EQ(ids,
            "imap://ann@imap.example/INBOX\t8\t10\t<1@x>\n"
            "imap://ann@imap.example/INBOX\t8\t11\t<2@x>\n");
}

TEST_F(ImapRetrieverTest, ALostSessionKeepsWhatWasStoredWhole) {
  // The script breaks off inside the second message: 40 bytes are announced and 11 arrive. The
  // first message was complete by then and is kept.
  ImapRun cut = run(up_to_fetch("3 4", 2) + "* 1 FETCH (UID 3 BODY[] " + literal(msg1) +
                    ")\r\n* 2 FETCH (UID 4 BODY[] {40}\r\nFrom: c@d\r\n");
  EXPECT_EQ(cut.result, 1);
  EXPECT_EQ(cut.state, ImapState::failed);
  EXPECT_NE(cut.list.messages.find("Network connection lost."), std::string::npos);
  // The STORE waits for the end of the fetch, which never came. The server's copies remain, so the
  // next run can make up for it.
  EXPECT_EQ(cut.sent.find("STORE"), std::string::npos);  // nothing flagged
  EXPECT_EQ(texts(cut.box), "--\n" + stored1);
  // UID 3 was recorded when it was stored, so just 4 is fetched now. The deletion covers 3:4,
  // because the flag for 3 is still owed from the broken session.
  ImapRun again = run(up_to_fetch("3 4", 2) + "* 2 FETCH (UID 4 BODY[] " + literal(msg2) +
                      ")\r\nA0004 OK\r\nA0005 OK\r\nA0006 OK\r\nA0007 OK bye\r\n");
  EXPECT_EQ(again.result, 0) << again.list.messages;
  EXPECT_NE(again.sent.find("A0004 UID FETCH 4 (UID BODY.PEEK[])\r\n"
                            "A0005 UID STORE 3:4 +FLAGS.SILENT (\\Deleted)\r\n"),
            std::string::npos)
      << again.sent;
  EXPECT_EQ(texts(again.box), "--\n" + stored1 + "--\n" + stored2);
}

TEST_F(ImapRetrieverTest, LoginOnlyOverTlsUnlessAllowed) {
  args.security = MailSecurity::none;
  // The greeting already names the capabilities, so the refusal comes before the first command and
  // nothing at all is sent.
  ImapRun refused = run(greeting_plain);
  EXPECT_EQ(refused.result, 1);
  EXPECT_EQ(refused.sent, "");
  EXPECT_NE(refused.list.messages.find("not sent to imap.example over an unencrypted connection"),
            std::string::npos)
      << refused.list.messages;

  // Allowed, and a server without AUTH=PLAIN: LOGIN with quoted strings.
  args.plaintext_login = true;
  // The quotation mark has to be escaped inside the quoted string, or it would end the user name
  // early.
  args.user = "a\"nn";
  // The answer to LOGIN carries no capabilities, so they are asked for again in A0002. The folder
  // is empty, and an empty folder needs no search: LOGOUT comes right after SELECT.
  ImapRun login =
      run("* OK [CAPABILITY IMAP4rev1] hi\r\nA0001 OK in\r\nA0002 OK [CAPABILITY "
          "IMAP4rev1] in\r\n* 0 EXISTS\r\nA0003 OK sel\r\nA0004 OK bye\r\n");
  EXPECT_EQ(login.result, 0) << login.list.messages;
  EXPECT_EQ(login.sent,
            "A0001 LOGIN \"a\\\"nn\" \"s3cret\"\r\nA0002 CAPABILITY\r\nA0003 SELECT \"INBOX\"\r\n"
            "A0004 LOGOUT\r\n");
}

TEST_F(ImapRetrieverTest, StartTlsAsksForCapabilitiesAgainAndSendsNothingSecretBefore) {
  args.security = MailSecurity::starttls;
  ImapRun r =
      run("* OK [CAPABILITY IMAP4rev1 STARTTLS LOGINDISABLED] hi\r\nA0001 OK go\r\n<TLS>"
          "* CAPABILITY IMAP4rev1 AUTH=PLAIN\r\nA0002 OK\r\n+ \r\nA0003 OK [CAPABILITY IMAP4rev1] "
          "in\r\n"
          "* 0 EXISTS\r\n"
          "A0004 OK sel\r\nA0005 OK bye\r\n");
  EXPECT_EQ(r.result, 0) << r.list.messages;
  EXPECT_EQ(r.sent_in_clear, "A0001 STARTTLS\r\n");
  EXPECT_EQ(r.sent,
            "A0001 STARTTLS\r\nA0002 CAPABILITY\r\nA0003 AUTHENTICATE PLAIN\r\n"
            "AGFubgBzM2NyZXQ=\r\nA0004 SELECT \"INBOX\"\r\nA0005 LOGOUT\r\n");

  // An answer injected behind the one to STARTTLS must not pass for one sent over TLS.
  ImapRun injected =
      run("* OK [CAPABILITY IMAP4rev1 STARTTLS] hi\r\nA0001 OK go\r\n"
          "* CAPABILITY IMAP4rev1 AUTH=PLAIN\r\n<TLS>A0002 OK\r\n");
  // The extra line stands before the TLS marker, so it arrived unencrypted. The session ends
  // there, and not even a CAPABILITY command follows.
  EXPECT_EQ(injected.result, 1);
  EXPECT_EQ(injected.sent, "A0001 STARTTLS\r\n");
  EXPECT_NE(injected.list.messages.find("sent more than its answer"), std::string::npos);

  ImapRun no_tls = run("* OK [CAPABILITY IMAP4rev1] hi\r\nA0001 BAD unknown command\r\n");
  // No login is tried in the clear when TLS can't be had: the session fails without an
  // AUTHENTICATE.
  EXPECT_EQ(no_tls.result, 13);
  EXPECT_EQ(no_tls.sent.find("AUTHENTICATE"), std::string::npos);
  EXPECT_NE(no_tls.list.messages.find("offers no STARTTLS"), std::string::npos);
}

// The result tells two kinds of failure apart. It is 13 when the server turns the client away at
// the greeting, the login or the folder, and 1 when the conversation breaks down later or the
// client itself refuses to go on.
TEST_F(ImapRetrieverTest, RefusalsAndNonsenseEndTheSession) {
  struct Row {
    const char* name;
    std::string server;
    int result;
    const char* says;
    std::string folder = "INBOX";
  } rows[] = {
      {"login refused",
       greeting_plain + "A0001 NO [AUTHENTICATIONFAILED] Authentication failed.\r\n", 13,
       "Password for username ann not accepted."},
      {"no such folder",
       greeting_plain + "A0001 OK [CAPABILITY IMAP4rev1] in\r\nA0002 NO Mailbox doesn't exist: "
                        "INBOX\r\nA0003 OK bye\r\n",
       13, "no folder INBOX on the server"},
      {"greeting BYE", "* BYE too many connections\r\n", 13, "too many connections"},
      {"nonsense", greeting_plain + "A0001 OK in\r\n* 1 FETCH (UID 3\r\n", 1, "not understood"},
      {"an answer to a command not sent", greeting_plain + "A0009 OK in\r\n", 1,
       "a command that was not sent"},
      {"BYE in the middle", up_to_fetch("3", 1) + "* BYE shutting down\r\n", 1,
       "the server ended the session: shutting down"},
      {"a folder name that would break the command",
       greeting_plain + "A0001 OK [CAPABILITY IMAP4rev1] in\r\nA0002 OK bye\r\n", 1,
       "the folder name", "INBOX\r\nA9 DELETE x"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Set for every row because args lasts for the whole test; otherwise the last row's folder
    // name could not differ from the others.
    args.folder = row.folder;
    ImapRun r = run(row.server);
    EXPECT_EQ(r.result, row.result) << r.list.messages;
    EXPECT_EQ(r.state, ImapState::failed);
    EXPECT_NE(r.list.messages.find(row.says), std::string::npos) << r.list.messages;
    // All rows share one mailbox, so this also shows that no earlier row stored anything.
    EXPECT_EQ(r.box, "");
    // The last folder name contains CR LF followed by a complete command. Sent as it is, it would
    // run as a second command, so the name has to be rejected and not passed on.
    EXPECT_EQ(r.sent.find("DELETE"), std::string::npos) << r.sent;
  }
}

TEST_F(ImapRetrieverTest, WithoutUidPlusAPlainExpungeAndLargeFoldersInBatches) {
  std::string uids, fetches;
  // Two more than one command may carry, so the work splits into a full batch of 1000 and a rest
  // of 2.
  for (uint32_t uid = 1; uid <= ImapRetriever::uids_per_command + 2; ++uid) {
    uids += (uid > 1 ? " " : "") + std::to_string(uid);
    fetches += "* " + std::to_string(uid) + " FETCH (UID " + std::to_string(uid) + " BODY[] " +
               literal("Subject: " + std::to_string(uid) + "\r\n\r\nx\r\n") + ")\r\n";
    // Ends the first FETCH after its last message; the second batch's answers follow under the
    // next tag.
    if (uid == ImapRetriever::uids_per_command) fetches += "A0004 OK\r\n";
  }
  const std::string server =
      "* OK [CAPABILITY IMAP4rev1 AUTH=PLAIN SASL-IR] hi\r\nA0001 OK in\r\n"
      "A0002 OK [CAPABILITY IMAP4rev1] x\r\n* 1002 EXISTS\r\n"
      "* OK [UIDVALIDITY 5] x\r\nA0003 OK\r\n* SEARCH " +
      uids + "\r\nA0004 OK\r\n";
  // A0002 is the CAPABILITY asked after the login, so every later tag is one on.
  std::string script = server;
  // Moves that tag on by one. The number 10 is the length of the replaced text, and the loop ends
  // because the new text no longer contains the old one.
  for (size_t at; (at = fetches.find("A0004 OK\r\n")) != std::string::npos;)
    fetches.replace(at, 10, "A0005 OK\r\n");
  script += fetches + "A0006 OK\r\nA0007 OK\r\nA0008 OK\r\nA0009 OK\r\nA0010 OK bye\r\n";
  ImapRun r = run(script);
  EXPECT_EQ(r.result, 0) << r.list.messages;
  // All batches are fetched before the first STORE. A plain EXPUNGE takes no UIDs and removes
  // whatever is flagged as deleted in the folder, so one is enough for both batches.
  EXPECT_NE(r.sent.find("A0005 UID FETCH 1:1000 (UID BODY.PEEK[])\r\n"
                        "A0006 UID FETCH 1001:1002 (UID BODY.PEEK[])\r\n"
                        "A0007 UID STORE 1:1000 +FLAGS.SILENT (\\Deleted)\r\n"
                        "A0008 UID STORE 1001:1002 +FLAGS.SILENT (\\Deleted)\r\n"
                        "A0009 EXPUNGE\r\nA0010 LOGOUT\r\n"),
            std::string::npos)
      << r.sent.substr(0, 400);
  EXPECT_NE(r.box.find("Subject: 1002\n"), std::string::npos);
}

// OAuth over a server without SASL-IR that offers only XOAUTH2: the initial response at the
// first "+", the empty answer to the error challenge, one more token, then the refusal.
TEST_F(ImapRetrieverTest, OAuthXoauth2ErrorChallengeAndOneRefresh) {
  const std::string helper = scratch.file("helper");
  // The script counts its own runs in a file: the first prints tok0, because the file doesn't
  // exist yet, and the second prints tok1. The token seen in the session thus tells how often the
  // command was run.
  orv_test::write_file(helper, "n=$(cat " + scratch.file("n") + " 2>/dev/null || echo 0)\n" +
                                   "echo $((n+1)) > " + scratch.file("n") + "\necho tok$n\n");
  args.oauth_command = "sh " + helper;
  // Removes the password set in SetUp, so the command is the only source of credentials left.
  args.password.reset();
  const std::string challenge = "+ eyJzdGF0dXMiOiI0MDEifQ==\r\n";
  ImapRun r = run("* OK [CAPABILITY IMAP4rev1 AUTH=XOAUTH2] hi\r\n+ \r\n" + challenge +
                  "A0001 NO [AUTHENTICATIONFAILED] expired\r\n+ \r\n" + challenge +
                  "A0002 NO [AUTHENTICATIONFAILED] expired\r\nA0003 OK bye\r\n");
  EXPECT_EQ(r.result, 13);
  // The literal is broken after \x01 because the 'a' of "auth" is a hexadecimal digit and would be
  // read as part of the escape.
  const std::string first = platform::text::encode_base64(
      "user=ann\x01"
      "auth=Bearer tok0\x01\x01");
  const std::string second = platform::text::encode_base64(
      "user=ann\x01"
      "auth=Bearer tok1\x01\x01");
  // The empty line after each token is the answer to the error challenge; the server sends its
  // tagged NO after that. One refusal leads to a new token, the second to LOGOUT and not to a
  // third attempt.
  EXPECT_EQ(r.sent, "A0001 AUTHENTICATE XOAUTH2\r\n" + first +
                        "\r\n\r\nA0002 AUTHENTICATE XOAUTH2\r\n" + second +
                        "\r\n\r\nA0003 LOGOUT\r\n");
  EXPECT_NE(r.list.messages.find("OAuth: the token for ann was refused."), std::string::npos)
      << r.list.messages;
  // A refused token is still a credential, so it may not appear in the messages, plain or encoded.
  EXPECT_EQ(r.list.messages.find("tok0"), std::string::npos);
  EXPECT_EQ(r.list.messages.find(first), std::string::npos);
}

TEST(SaslOAuth, InitialResponses) {
  // RFC 7628 3.1, with "," and "=" of the user escaped in the GS2 header.
  EXPECT_EQ(oauth_initial_response(OAuthMechanism::oauthbearer, "a,b=c@x", "T", "imap.x", 993),
            platform::text::encode_base64("n,a=a=2Cb=3Dc@x,\x01host=imap.x\x01port=993\x01"
                                          "auth=Bearer T\x01\x01"));
  // XOAUTH2 carries neither host nor port, so the last two arguments leave no trace in the result.
  EXPECT_EQ(oauth_initial_response(OAuthMechanism::xoauth2, "u@x", "T", "h", 1),
            platform::text::encode_base64("user=u@x\x01"
                                          "auth=Bearer T\x01\x01"));
  EXPECT_EQ(oauth_error_answer(OAuthMechanism::oauthbearer), "AQ==");
  EXPECT_EQ(oauth_error_answer(OAuthMechanism::xoauth2), "");
}

// A record left by a kill while a message was being written is settled by the mailbox's size.
TEST(ImapSeenUids, ATentativeRecordIsSettledByTheMailbox) {
  orv_test::ScratchDir scratch;
  const std::string ids = scratch.file("imapids"), box = scratch.file("box");
  const std::string account = "imap://ann@h:993/INBOX";
  struct Row {
    const char* name;
    std::string box;  // the mailbox as the kill left it; the message began at byte 4
    bool stored;
    std::string box_after;
  } rows[] = {
      {"not yet written", "old\n", false, "old\n"},
      {"written whole", "old\nFrom x\nmsg\n", true, "old\nFrom x\nmsg\n"},
      {"written in part", "old\nFrom x\nm", false, "old\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The second record has two more fields, the offset where the message begins and its length.
    // "From x\nmsg\n" is 11 bytes long and starts at 4, so a mailbox of 15 bytes holds it whole.
    orv_test::write_file(ids, account + "\t9\t1\t<a@x>\n" + account + "\t9\t2\t<b@x>\t4\t11\n");
    orv_test::write_file(box, row.box);
    ImapSeenUids seen;
    // Loading also repairs the mailbox. At 4 bytes nothing was written and the record is dropped;
    // at 15 it is confirmed; at 12 the message is incomplete, so the file is cut back to 4 bytes
    // and the record dropped, and the message will be fetched again.
    seen.load(ids, account, box);
    EXPECT_EQ(seen.uid_validity(), 9u);
    // The record without the extra fields was already final and holds in all three cases.
    EXPECT_TRUE(seen.contains(1));
    EXPECT_EQ(seen.contains(2), row.stored);
    EXPECT_EQ(seen.knows_message_id("<b@x>"), row.stored);
    EXPECT_EQ(orv_test::read_file(box), row.box_after);
  }
}

// The profile keys that choose IMAP, its folder, a password in the clear and keep mode reach the
// fetch as pop3 options, and the options as the arguments the retrievers act on.
TEST(FetchProfile, ImapFolderPlaintextAndKeep) {
  orv_test::ScratchDir scratch;
  // Points the profile lookup at the scratch file. The variable belongs to the whole process,
  // which is why it is removed at the end.
  setenv("ORV_PROFILE", scratch.file("WINORV.INI").c_str(), 1);
  orv_test::write_file(scratch.file("WINORV.INI"),
                       "[ann]\nPopProtocol=IMAP\nPopFolder=Lists/orv\nPopAuth=plaintext\n"
                       "PopKeep=yes\nPopKeepDays=30\n");
  SpoolerLoginState login;
  login.user = "ann";
  login.password = "pw";
  login.mail_host = "imap.example";
  login.home_dir = "/home/ann";
  std::string problem;
  ASSERT_EQ(read_mail_security("ann", login.security, problem), 1) << problem;
  const std::vector<std::string> words = spooler_fetch_words(login);
  EXPECT_EQ(words, (std::vector<std::string>{"pop3", "-dfann", "-p", "pw", "--protocol=imap",
                                             "--folder=Lists/orv", "--plaintext-login", "--keep",
                                             "--keep-days=30", "/home/ann\\ann", "imap.example"}));
  Pop3Arguments args;
  // Parses the very words produced above, so a change in how an option is spelled on one side
  // alone makes the test fail.
  ASSERT_EQ(pop3_parse_arguments(words, args, problem), 1) << problem;
  EXPECT_TRUE(args.imap);
  EXPECT_EQ(args.folder, "Lists/orv");
  EXPECT_TRUE(args.plaintext_login);
  EXPECT_FALSE(args.delete_after);  // --keep outweighs the -d the spooler always passes
  EXPECT_EQ(args.keep_days, 30);

  const std::pair<std::string, std::string> bad[] = {
      {"PopProtocol=smtp\n",
       "PopProtocol of ann in WINORV.INI is \"smtp\": it must be pop3 or imap"},
      {"PopAuth=never\n", "PopAuth of ann in WINORV.INI is \"never\": it must be tls or plaintext"},
      {"PopKeep=maybe\n", "PopKeep of ann in WINORV.INI is \"maybe\": it must be yes or no"},
      {"PopKeepDays=a week\n",
       "PopKeepDays of ann in WINORV.INI is \"a week\": it must be a number of days"},
  };
  for (const auto& [keys, message] : bad) {
    // The file is written anew for each case, so the bad key is the only one in the section and
    // the message must be about it.
    orv_test::write_file(scratch.file("WINORV.INI"), "[ann]\n" + keys);
    EXPECT_EQ(read_mail_security("ann", login.security, problem), 0) << keys;
    EXPECT_EQ(problem, message);
  }
  // The option is checked on its own as well, because the command can be given words that didn't
  // come from a profile.
  EXPECT_EQ(pop3_parse_arguments({"pop3", "--protocol=nntp", "box", "host"}, args, problem), 0);
  unsetenv("ORV_PROFILE");
}

}  // namespace
}  // namespace orv
