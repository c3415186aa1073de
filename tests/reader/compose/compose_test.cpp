/*
 * Runs whole compositions through send_message and checks what reaches the spool queue, what the
 * error line says and which files stay behind. A test sets up an editor and the answer to the To
 * dialog, calls send_message, then reads the result back with queued_data and queued_words.
 * queued_data expects exactly one data file, so tests that queue several messages clear the spool
 * directory in between. The edit_verify hook runs inside send_message, which makes it the place to
 * set header texts as the header editor would. The ComposeTexts tests at the end call the text
 * functions directly, without a reader.
 */
#include "reader/compose/compose.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "common/spool_queue.h"
#include "reader/compose/mkhdrs.h"
#include "reader/compose/newalias.h"
#include "reader/compose/recipients.h"
#include "reader/config/options.h"
#include "reader/ops/copy_message.h"
#include "tests/reader/compose/compose_fixture.h"
#include "tests/reader/core/screen_fixture.h"
#include "tests/support/text_shape.h"

namespace orv {
namespace {

// The plain path from end to end: the To dialog is answered, the editor script appends the text,
// About to Send answers Send by default, and the message lands in the queue.
TEST_F(Compose, ANewMessageFromTheEditorToTheSpoolQueue) {
  reader.options.fullname = "Joe Bloggs";
  editor_appending("Hello Bob,\nsee you.\n");
  details("bob@x.example", "Lunch");
  EXPECT_EQ(send_message(reader, "", "", "", false, false), ComposeResult::edited_and_sent);
  EXPECT_EQ(reader.screen.error_text, "Mail queued for sending.");
  std::string sent = queued_data();
  std::string header = header_of(sent);
  // Date and Message-ID differ from run to run, so the header is matched against a shape; the
  // literal parts still fix the order of the lines and their exact text.
  EXPECT_TRUE(orv_test::has_shape(
      header,
      "Date: {Mon|Tue|Wed|Thu|Fri|Sat|Sun}, {9}{9?} {A}{a}{a} {9}{9}{9}{9} "
      "{9}{9}:{9}{9}:{9}{9} {+|-}{9}{9}{9}{9}\nFrom: Joe Bloggs <joe@myhost.example.org>\n"
      "To: bob@x.example\nSubject: Lunch\n"
      "Message-ID: <{9+}.{9+}.{x+}@myhost.example.org>\n"
      "X-Mailer: ORV [version IBM-PC Windows v1 PL0]\n"))
      << header;
  EXPECT_EQ(body_of(sent), "Hello Bob,\nsee you.\n");
  // The envelope words come in a fixed order: the program word, a word that varies, the relay from
  // the popserver option, the sender, then the recipients. The second word is compared with
  // itself, so the check covers the other four and the count.
  EXPECT_EQ(queued_words(),
            (std::vector<std::string>{"sendmail", queued_words()[1], "relay.example.org",
                                      "joe@myhost.example.org", "bob@x.example"}));
  // Once the message is queued, the file the editor worked on is gone; a leftover would belong to
  // a kept message.
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/tmp/tmpmail.tmp"));
}

TEST_F(Compose, HeaderOrderCcBccAndTheCopyInAFolder) {
  editor_appending("Body.\n.\nFrom here on\n[no save]\nnot in the copy\n");
  // The body holds three lines that get special treatment: a lone dot, a line starting with "From
  // " and the "[no save]" marker. The queued message and the folder copy treat each of them
  // differently.
  details("anne@x.example, bob@x.example", "Plans", "carl@x.example");
  reader.options.copy = 1;
  reader.options.savename = 0;  // copies go to the sent folder
  // Bcc is set in the header editor; here the About-to-Send dialog stands in for it.
  compose_front.edit_verify = [this](HeaderFields&) {
    // The hook writes to the reader's own header texts, not to the fields it is handed, and does
    // so after the To dialog has been answered. The text and its expansion are both set here.
    reader.compose_headers.bcc = reader.compose_headers.expanded_bcc = "dora@y.example";
  };
  ASSERT_EQ(send_message(reader, "", "", "", false, false), ComposeResult::edited_and_sent);
  std::string sent = queued_data();
  std::string header = header_of(sent);
  EXPECT_NE(header.find("To: anne@x.example, bob@x.example\nSubject: Plans\nCc: carl@x.example\n"),
            std::string::npos)
      << header;
  // The Bcc address must stay out of the header that all recipients see, yet it has to be among
  // the envelope words checked below.
  EXPECT_EQ(header.find("Bcc:"), std::string::npos);
  // In the sent body the lone dot gains a trailing space and the marker line is dropped, while the
  // text after the marker is still sent.
  EXPECT_EQ(body_of(sent), "Body.\n. \nFrom here on\nnot in the copy\n");
  std::vector<std::string> words = queued_words();
  // Four leading words plus four recipients make eight; the recipients follow in the order To, Cc,
  // Bcc.
  ASSERT_EQ(words.size(), 8u);
  EXPECT_EQ(std::vector<std::string>(words.begin() + 4, words.end()),
            (std::vector<std::string>{"anne@x.example", "bob@x.example", "carl@x.example",
                                      "dora@y.example"}));
  std::string copy = without_crs(orv_test::read_file(reader.options.sentmail.expanded));
  // The copy is a folder message, so it begins with a "From " separator line, which the queued
  // data does not have.
  EXPECT_EQ(copy.rfind("From mailer-daemon ", 0), 0u);
  EXPECT_NE(copy.find("Cc: carl@x.example\nBcc: dora@y.example\n"), std::string::npos) << copy;
  // In the copy the dot stays as typed, "From " at the start of a line becomes ">From " so that it
  // cannot be read as a new message, and the text ends at the marker.
  EXPECT_NE(copy.find("\n\nBody.\n.\n>From here on\n\n"), std::string::npos) << copy;
  EXPECT_EQ(copy.find("not in the copy"), std::string::npos);
}

TEST_F(Compose, EightBitTextGoesAsMimeAndHeadersAsEncodedWords) {
  editor_appending("Grüße aus München\n");
  details("bob@x.example", "Grüße aus München");
  ASSERT_EQ(send_message(reader, "", "", "", false, false), ComposeResult::edited_and_sent);
  std::string sent = queued_data();
  std::string header = header_of(sent);
  // Encoding goes word by word: "aus" is plain ASCII and stays readable between two encoded words.
  // Each UTF-8 byte is written out separately, so "ü" becomes =C3=BC.
  EXPECT_NE(header.find("Subject: =?UTF-8?Q?Gr=C3=BC=C3=9Fe?= aus =?UTF-8?Q?M=C3=BCnchen?=\n"),
            std::string::npos)
      << header;
  EXPECT_NE(header.find("MIME-Version: 1.0\nContent-Type: text/plain; charset=UTF-8\n"
                        "Content-Transfer-Encoding: 8bit\n"),
            std::string::npos);
  EXPECT_EQ(body_of(sent), "Grüße aus München\n");
}

// The body is looked through in blocks: a letter far into it still labels the message.
TEST_F(Compose, EightBitTextFarIntoALongBodyStillGoesAsMime) {
  // Each line is 71 bytes with its newline, so the loop stops after 2817 lines, at 200007 bytes,
  // with nothing but ASCII before the one 8-bit word.
  std::string ascii;
  while (ascii.size() < 200000) ascii += std::string(70, 'a') + "\n";
  // The literal is split before the "e" because a hex escape takes in every hex digit that
  // follows; "\x9fe" would be read as one escape.
  editor_appending(ascii + "Gr\xc3\xbc\xc3\x9f" + "e\n");
  details("bob@x.example", "Long");
  ASSERT_EQ(send_message(reader, "", "", "", false, false), ComposeResult::edited_and_sent);
  std::string sent = queued_data();
  EXPECT_NE(header_of(sent).find("Content-Transfer-Encoding: 8bit\n"), std::string::npos);
  EXPECT_EQ(body_of(sent), ascii + "Gr\xc3\xbc\xc3\x9f" + "e\n");
}

TEST_F(Compose, TheUserHeaderFileAddsLinesAndCommandOutput) {
  // Three cases in one file: a plain line, a line whose value comes from a command in backquotes,
  // and a command that prints nothing. The doubled backslashes leave "\n" for the shell's printf
  // to interpret.
  orv_test::write_file(
      dir.path() + "/orvheaders",
      "X-Plain: yes\nX-Said: `printf 'one\\ntwo\\n'` (ignored)\nX-Empty: `true`\n\n");
  editor_appending("x\n");
  details("bob@x.example", "Headers");
  ASSERT_EQ(send_message(reader, "", "", "", false, false), ComposeResult::edited_and_sent);
  std::string header = header_of(queued_data());
  // Two lines of output become one folded header, the second line starting with a tab. The last
  // newline of the output and the text after the closing backquote are dropped, and an empty
  // output still leaves the header name.
  EXPECT_NE(header.find("X-Plain: yes\nX-Said: one\n\ttwo\nX-Empty: \nMessage-ID: "),
            std::string::npos)
      << header;
  EXPECT_EQ(reader.screen.error_text, "Mail queued for sending.");
}

// Every message says who sent it; a From: the user wrote in a header of their own wins.
TEST_F(Compose, TheFromHeaderNamesTheSenderUnlessTheUserGaveOne) {
  // The rows cover a plain name, an 8-bit name that needs encoding, a name whose comma needs
  // quotes, and a From: line given through each of the two sources of user headers.
  struct Row {
    const char* fullname;
    const char* user_header;  // from the header editor
    const char* header_file;  // orvheaders
    const char* from_lines;   // every From: line of the header, in order
  } rows[] = {
      {"Joe Bloggs", "", "", "From: Joe Bloggs <joe@myhost.example.org>\n"},
      {"Jörg Bloggs", "", "", "From: =?UTF-8?Q?J=C3=B6rg=20Bloggs?= <joe@myhost.example.org>\n"},
      {"Bloggs, Joe", "", "", "From: \"Bloggs, Joe\" <joe@myhost.example.org>\n"},
      {"Joe", "From: Joe <joe@elsewhere.example>", "", "From: Joe <joe@elsewhere.example>\n"},
      {"Joe", "", "from: Work <j@work.example>\n", "from: Work <j@work.example>\n"},
  };
  for (const Row& row : rows) {
    std::filesystem::remove_all(reader.paths.spool_dir);
    reader.options.fullname = row.fullname;
    // Written for every row, even when empty, so that a header file from an earlier row does not
    // carry over.
    orv_test::write_file(dir.path() + "/orvheaders", row.header_file);
    editor_appending("x\n");
    details("bob@x.example", "From");
    compose_front.edit_verify = [&](HeaderFields&) {
      reader.compose_headers.user_header = row.user_header;
    };
    ASSERT_EQ(send_message(reader, "", "", "", false, false), ComposeResult::edited_and_sent)
        << row.fullname;
    std::string header = header_of(queued_data());
    std::string from_lines;
    // header_of keeps the newline that ends the last header line, so find succeeds on each round.
    // This matters because npos + 1 is 0, which would send the loop back to the start for good.
    for (size_t at = 0; at < header.size();) {
      size_t end = header.find('\n', at) + 1;
      std::string line = header.substr(at, end - at);
      // Both spellings are collected, since the header file's line is in lower case. A generated
      // From: line added next to the user's own would show up here as a second line.
      if (line.size() > 5 && (line.rfind("From:", 0) == 0 || line.rfind("from:", 0) == 0))
        from_lines += line;
      at = end;
    }
    EXPECT_EQ(from_lines, row.from_lines) << header;
    // The envelope sender is the user's address in every case.
    EXPECT_EQ(queued_words()[3], "joe@myhost.example.org");
  }
}

// The body's label says what its bytes are: a Latin-1 text is no UTF-8.
TEST_F(Compose, TheBodyCharsetIsWhatTheTextIsWrittenIn) {
  // The bytes alone decide the label. \x93 and \x94 are quotation marks in windows-1252 but
  // control codes in ISO-8859-1, and a single invalid sequence at the end is enough to rule out
  // UTF-8 for the whole text.
  struct Row {
    const char* body;
    const char* charset;
  } rows[] = {
      {"Gr\xc3\xbc\xc3\x9f"
       "e\n",
       "UTF-8"},
      {"Gr\xfc\xdf"
       "e aus M\xfcnchen\n",
       "ISO-8859-1"},
      {"\x93quoted\x94 text\n", "windows-1252"},
      // Valid UTF-8 up to a Latin-1 byte at the very end.
      {"Gr\xc3\xbc\xc3\xa9"
       "e\ncaf\xe9\n",
       "ISO-8859-1"},
  };
  ::setenv("LC_ALL", "C", 1);  // a locale that names no 8-bit charset
  for (const Row& row : rows) {
    std::filesystem::remove_all(reader.paths.spool_dir);
    editor_appending(row.body);
    details("bob@x.example", "Charset");
    ASSERT_EQ(send_message(reader, "", "", "", false, false), ComposeResult::edited_and_sent);
    std::string sent = queued_data();
    EXPECT_NE(header_of(sent).find(std::string("Content-Type: text/plain; charset=") + row.charset +
                                   "\n"),
              std::string::npos)
        << header_of(sent);
    // Labelling must not convert anything: the bytes leave exactly as the editor wrote them.
    EXPECT_EQ(body_of(sent), row.body);
  }
  ::unsetenv("LC_ALL");
}

// Deep in a thread the reply carries the whole chain, so every mail program threads it.
TEST_F(Compose, AReplyReferencesTheParentsThreadAndTheParent) {
  // Message 1 has a References header folded over two lines. Message 2 has none, so its chain has
  // to start from the id in In-Reply-To, without the comment in brackets behind it.
  open(write_folder("box", make_message(1, 1,
                                        "Message-ID: <m3@x.example>\n"
                                        "In-Reply-To: <m2@x.example>\n"
                                        "References: <m1@x.example>\n <m2@x.example>") +
                               make_message(2, 1,
                                            "Message-ID: <n2@x.example>\n"
                                            "In-Reply-To: <n1@x.example> (Anne's mail)")));
  // For message 1 the parent's m1 and m2 come first and its own id m3 last, joined onto one line;
  // for message 2 the chain is n1 from In-Reply-To, then n2.
  struct Row {
    int current;
    const char* references;
  } rows[] = {
      {1, "References: <m1@x.example> <m2@x.example> <m3@x.example>\n"},
      {2, "References: <n1@x.example> <n2@x.example>\n"},
  };
  for (const Row& row : rows) {
    std::filesystem::remove_all(reader.paths.spool_dir);
    // The reply's parent is the folder's current message, so this choice decides whose ids are
    // used.
    reader.folder.current = row.current;
    editor_appending("Answer.\n");
    details("sender@example.com", "Re: Subject");
    // The dialog's answer replaces the fields as a whole, and details() builds them afresh, so the
    // reply mark has to be set again after it.
    compose_front.details->is_reply = true;
    ASSERT_EQ(send_message(reader, "sender@example.com", "", "Re: Subject", true, true),
              ComposeResult::edited_and_sent);
    std::string header = header_of(queued_data());
    EXPECT_NE(header.find(row.references), std::string::npos) << header;
  }
}

// A header line of the user's own that holds 8-bit text goes with its value encoded.
TEST_F(Compose, UserHeaderLinesWithEightBitTextAreEncoded) {
  // X-Plain already holds an encoded word and must pass through untouched, not be encoded a second
  // time. X-Motto mixes typed text with command output, so encoding has to come after the
  // command's output is put in.
  orv_test::write_file(dir.path() + "/orvheaders",
                       "X-Plain: =?utf-8?q?as_written?=\nX-Motto: Grüße aus `printf 'München'`\n");
  editor_appending("x\n");
  details("bob@x.example", "Headers");
  compose_front.edit_verify = [this](HeaderFields&) {
    reader.compose_headers.user_header = "X-Note: für dich";
  };
  ASSERT_EQ(send_message(reader, "", "", "", false, false), ComposeResult::edited_and_sent);
  std::string header = header_of(queued_data());
  EXPECT_NE(header.find("X-Note: =?UTF-8?Q?f=C3=BCr?= dich\n"), std::string::npos) << header;
  EXPECT_NE(header.find("X-Plain: =?utf-8?q?as_written?=\n"), std::string::npos) << header;
  EXPECT_NE(header.find("X-Motto: =?UTF-8?Q?Gr=C3=BC=C3=9Fe?= aus =?UTF-8?Q?M=C3=BCnchen?=\n"),
            std::string::npos)
      << header;
}

TEST_F(Compose, ALineOverTheSmtpLimitGoesQuotedPrintable) {
  // SMTP allows 998 characters in a line before its line end, so 1200 is too long to send as it
  // stands although the text is pure ASCII.
  editor_appending(std::string(1200, 'x') + "\nshort = line\n");
  details("bob@x.example", "Long");
  ASSERT_EQ(send_message(reader, "", "", "", false, false), ComposeResult::edited_and_sent);
  std::string sent = queued_data();
  EXPECT_NE(header_of(sent).find("Content-Transfer-Encoding: quoted-printable\n"),
            std::string::npos);
  std::string body = body_of(sent);
  size_t longest = 0, start = 0;
  for (size_t nl; (nl = body.find('\n', start)) != std::string::npos; start = nl + 1)
    longest = std::max(longest, nl - start);
  // Quoted-printable limits an encoded line to 76 characters, counting the "=" of a soft line
  // break.
  EXPECT_LE(longest, 76u);
  // Once the body is quoted-printable a literal "=" has to be written as =3D, even in a line that
  // was short enough.
  EXPECT_NE(body.find("short =3D line\n"), std::string::npos);
}

// A "[no save]" line is not sent, so its length does not make the message quoted-printable.
TEST_F(Compose, ALongNoSaveLineIsNoLongLineOfTheMessage) {
  // The marker and the long text share one line. The whole line is dropped, so the length check
  // must look at what will be sent and not at the file.
  editor_appending("[no save]" + std::string(1200, 'x') + "\nshort = line\n");
  details("bob@x.example", "Marker");
  ASSERT_EQ(send_message(reader, "", "", "", false, false), ComposeResult::edited_and_sent);
  std::string sent = queued_data();
  // With no long line and no 8-bit byte left, the header carries no encoding line, and the "=" in
  // the body stays as typed.
  EXPECT_EQ(header_of(sent).find("Content-Transfer-Encoding"), std::string::npos) << sent;
  EXPECT_EQ(body_of(sent), "short = line\n");
}

TEST_F(Compose, CancelKeepsTheMessageAndTheNextMailOffersItBack) {
  editor_appending("Draft text\n");
  details("bob@x.example", "Draft");
  // Answer 2 cancels at About to Send. It is used up by this call, so the second send_message
  // finds the list empty and gets Send.
  compose_front.verify = {2};
  EXPECT_EQ(send_message(reader, "", "", "", false, false), ComposeResult::cancelled);
  EXPECT_TRUE(reader.message_kept);
  EXPECT_EQ(reader.screen.error_text,
            "Message kept. Can be restored at next f)orward, m)ail or r)eply.");
  EXPECT_TRUE(std::filesystem::exists(dir.path() + "/tmp/tmpmail.tmp"));

  // The second round has no usable editor and asks for no editing, so the text that arrives can
  // only come from the kept file.
  reader.options.editor = {"none", "none"};
  details("bob@x.example", "Draft", "", 0);
  terminal.type("y");
  // Sending the recalled text without an editing step gives one_step, where a run through the
  // editor gives edited_and_sent.
  EXPECT_EQ(send_message(reader, "", "", "", false, false), ComposeResult::one_step);
  EXPECT_NE(terminal.screens.back().find("Recall last kept message? (y/n) y"), std::string::npos);
  EXPECT_EQ(body_of(queued_data()), "Draft text\n");
  EXPECT_FALSE(reader.message_kept);
}

// Leaving the editor without a change gives a new message up before "About to Send".
TEST_F(Compose, AnUnchangedNewMessageIsAbortedAndNothingIsQueued) {
  // The second row quotes the current message into the new one, so a folder has to be open and a
  // message chosen.
  open(write_folder("box", make_message(1)));
  reader.folder.current = 1;
  struct Row {
    const char* name;
    int copy;
  } rows[] = {{"nothing included", 0}, {"only the quoted message", 1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // The editor runs and ends well but adds nothing. Quoted text that was put in beforehand does
    // not count as a change, so both rows end the same way.
    editor_appending("");
    details("bob@x.example", "Untouched", "", 1, r.copy);
    // The front end counts over its whole life, so each row starts from zero before checking that
    // About to Send was not reached.
    compose_front.verifications = 0;
    reader.screen.error_text.clear();
    EXPECT_EQ(send_message(reader, "", "", "", false, false), ComposeResult::one_step);
    EXPECT_EQ(reader.screen.error_text, "Aborted unmodified message.");
    EXPECT_EQ(compose_front.verifications, 0);
    EXPECT_FALSE(reader.message_kept);
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/tmp/tmpmail.tmp"));
    EXPECT_FALSE(std::filesystem::exists(reader.paths.spool_dir));
  }
}

TEST_F(Compose, AnUnchangedRecalledMessageIsStillSent) {
  editor_appending("Draft text\n");
  details("bob@x.example", "Draft");
  compose_front.verify = {2};
  EXPECT_EQ(send_message(reader, "", "", "", false, false), ComposeResult::cancelled);
  // The editor changes nothing this time either, but the file holds the recalled draft and not a
  // fresh message, so it is sent where a new one would be aborted.
  editor_appending("");
  details("bob@x.example", "Draft");
  terminal.type("y");
  EXPECT_EQ(send_message(reader, "", "", "", false, false), ComposeResult::edited_and_sent);
  EXPECT_EQ(reader.screen.error_text, "Mail queued for sending.");
  EXPECT_EQ(body_of(queued_data()), "Draft text\n");
}

TEST_F(Compose, AnEditorThatFailsKeepsTheMessage) {
  struct Row {
    const char* name;
    // In the first row the word "editor" after the script becomes $0 of sh, so that the file name
    // appended to the command arrives as $1. That editor does change the text before it exits with
    // 3, which shows that a failure outweighs a change.
    std::string editor;  // %D: the scratch directory
    std::string error;
  } rows[] = {
      {"ends in failure", "sh -c 'echo changed >> \"$1\"; exit 3' editor",
       "The editor 'sh -c 'echo changed >> \"$1\"; exit 3' editor' returned exit status 3; "
       "message kept."},
      {"is not there", "%D/no-such-editor",
       "Can't invoke editor '%D/no-such-editor' for composition."},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    auto with_dir = [&](std::string text) {
      // The search starts over after each replacement, so it ends because the scratch path itself
      // does not contain "%D".
      for (size_t at; (at = text.find("%D")) != std::string::npos;) text.replace(at, 2, dir.path());
      return text;
    };
    reader.options.editor = {with_dir(r.editor), with_dir(r.editor)};
    details("bob@x.example", "Broken");
    reader.message_kept = false;
    EXPECT_EQ(send_message(reader, "", "", "", false, false), ComposeResult::one_step);
    EXPECT_EQ(reader.screen.error_text, with_dir(r.error));
    // The text survives both failures, and neither gets as far as About to Send or creates the
    // spool directory.
    EXPECT_TRUE(reader.message_kept);
    EXPECT_EQ(compose_front.verifications, 0);
    EXPECT_FALSE(std::filesystem::exists(reader.paths.spool_dir));
  }
}

// The editor command is a shell command line, and the file name reaches it as one word.
TEST_F(Compose, TheEditorRunsThroughTheShellWithTheFileNameQuoted) {
  // Inside single quotes a quote cannot be escaped, so the string is closed, an escaped quote
  // added and the string opened again: mail's becomes mail'\''s.
  EXPECT_EQ(editor_command("vi", "/tmp/my mail's.tmp"), "vi '/tmp/my mail'\\''s.tmp'");
  // With %s in the command the quoted name goes in its place; without it, as above, the name is
  // added at the end.
  EXPECT_EQ(editor_command("emacs -nw %s +2", "/tmp/m"), "emacs -nw '/tmp/m' +2");
  orv_test::write_file(dir.path() + "/text", "Through a pipe.\n");
  // The pipe and the redirection mean something only to a shell, so the capital letters in the
  // body show that one ran the command.
  std::string editor = "cat '" + dir.path() + "/text' | tr a-z A-Z >> %s";
  reader.options.editor = {editor, editor};
  details("bob@x.example", "Piped");
  ASSERT_EQ(send_message(reader, "", "", "", false, false), ComposeResult::edited_and_sent);
  EXPECT_EQ(body_of(queued_data()), "THROUGH A PIPE.\n");
}

// The option's expansion leaves the editor's own path in DOS form; the shell gets the Linux one.
TEST_F(Compose, AnEditorNamedByADosPathStarts) {
  editor_appending("Hello.\n");
  std::string dos = reader.options.editor.expanded;
  for (char& c : dos) c = c == '/' ? '\\' : c;
  // Only the expanded form gets backslashes; the option's other form keeps the path as
  // editor_appending wrote it.
  reader.options.editor.expanded = dos;
  details("bob@x.example", "Dos");
  ASSERT_EQ(send_message(reader, "", "", "", false, false), ComposeResult::edited_and_sent);
  EXPECT_EQ(body_of(queued_data()), "Hello.\n");
}

TEST_F(Compose, AReplyIncludesTheMessageByDefault) {
  // Takes the default from a fresh Options, so the test follows the program's default and not what
  // the fixture has set.
  reader.options.autocopy = Options{}.autocopy;
  // With no answer set the To dialog is cancelled, but the front end has recorded the offered
  // fields by then, so they can be checked without sending anything.
  compose_front.details.reset();
  send_message(reader, "sender2@example.com", "", "Re: Subject 2", true, true);
  EXPECT_EQ(compose_front.shown_details.copy, 1);
  send_message(reader, "", "", "", false, false);  // new mail has nothing to include
  EXPECT_EQ(compose_front.shown_details.copy, 0);
}

TEST_F(Compose, NoEditorKeepsTheMessage) {
  reader.options.editor = {"none", "none"};
  details("bob@x.example", "Nothing");
  EXPECT_EQ(send_message(reader, "", "", "", false, false), ComposeResult::one_step);
  EXPECT_EQ(reader.screen.error_text,
            "No editor specifed, cannot edit " + dir.path() + "/tmp/tmpmail.tmp");
  EXPECT_TRUE(reader.message_kept);
  EXPECT_FALSE(std::filesystem::exists(reader.paths.spool_dir));
}

TEST_F(Compose, ACancelledToDialogDoesNothingAndAnEmptyPopServerHandsNothingOver) {
  // An empty answer makes the To dialog return 2, and send_message stops before there is any text
  // to keep.
  compose_front.details.reset();
  EXPECT_EQ(send_message(reader, "", "", "", false, false), ComposeResult::nothing_attempted);
  reader.options.popserver.clear();
  editor_appending("x\n");
  details("bob@x.example", "S");
  terminal.type(" ");
  send_message(reader, "", "", "", false, false);
  // Without a relay the finished message is not queued; it stays in a file of the temporary
  // directory, and the error line names that file.
  EXPECT_EQ(reader.screen.error_text,
            "Mailer error, message still in file " + dir.path() + "/tmp/deadmail");
  EXPECT_FALSE(std::filesystem::exists(reader.paths.spool_dir));
}

// Six recipients: past the 79 characters of the dialogs' fields, and past the 72 characters of
// a hand-off command line.
TEST_F(Compose, ALongRecipientListGoesThroughTheRecipientsFileWhole) {
  editor_appending("x\n");
  std::string to;
  // Each address has 17 characters, so six of them with five separators of two make 112, past both
  // limits.
  for (int i = 0; i < 6; ++i)
    to += (i ? ", " : "") + std::string("person") + std::to_string(i) + "@x.example";
  details(to, "Many");
  ASSERT_EQ(send_message(reader, "", "", "", false, false), ComposeResult::edited_and_sent);
  std::vector<std::string> words = queued_words();
  // Four leading words and six recipients; a list cut at either limit would give fewer words or a
  // damaged last address.
  ASSERT_EQ(words.size(), 10u) << ::testing::PrintToString(words);
  EXPECT_EQ(words[9], "person5@x.example");
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/tmp/rcpts.$$$"));  // removed after use
  EXPECT_FALSE(std::filesystem::exists("rcpts.$$$"));
}

TEST_F(Compose, ReplyIncludesTheMessageQuotedAndCopyIsSetByAutocopy) {
  open(write_folder("box", make_message(1) + make_message(2)));
  reader.folder.current = 2;
  reader.options.autocopy = 1;
  reader.options.attribution = "%s wrote:";
  editor_appending("My answer.\n");
  // The first call is cancelled and serves to capture the fields the program offers. The second
  // hands the same fields back, with editing switched on, so the reply is made from the program's
  // own defaults.
  compose_front.details.reset();
  send_message(reader, "sender2@example.com", "", "Re: Subject 2", false, true);
  EXPECT_EQ(compose_front.shown_details.copy, 1);
  EXPECT_TRUE(compose_front.shown_details.is_reply);
  HeaderFields f = compose_front.shown_details;
  f.edit = 1;
  compose_front.details = f;
  ASSERT_EQ(send_message(reader, "sender2@example.com", "", "Re: Subject 2", false, true),
            ComposeResult::edited_and_sent);
  std::string sent = queued_data();
  // The parent has no Message-ID, so In-Reply-To names it by a placeholder id with its sender and
  // date.
  EXPECT_NE(header_of(sent).find("In-Reply-To: <no.id>; from \"Sender 2\" at Feb 9, 00 3:44 pm\n"),
            std::string::npos)
      << sent;
  EXPECT_EQ(header_of(sent).find("References:"), std::string::npos);  // the message had no id
  std::string body = body_of(sent);
  // The body starts with the attribution line, in which %s has become the sender's name; the
  // quoted text and the answer are looked for after it.
  EXPECT_EQ(body.rfind("Sender 2 wrote:\n", 0), 0u) << body;
  EXPECT_NE(body.find("> Body line 1\n> Body line 2\n"), std::string::npos) << body;
  EXPECT_NE(body.find("My answer.\n"), std::string::npos);
}

TEST_F(Compose, AForwardIncludesTheMessageWithItsHeaderLessItsDeliveryLines) {
  open(write_folder("box",
                    "From a@x.example Mon Jan  4 10:00:00 1993\n"
                    "Return-Path: <a@x.example>\nReceived: from somewhere\n"
                    "From: Anne <a@x.example>\nSubject: notes\nStatus: RO\n\nThe notes.\n"));
  reader.folder.current = 1;
  compose_front.details.reset();
  send_message(reader, "", "", "notes (fwd)", false, false, ComposeKind::forward);
  EXPECT_EQ(compose_front.shown_details.copy, 1);  // a forward includes the message
  EXPECT_FALSE(compose_front.shown_details.is_reply);
  HeaderFields f = compose_front.shown_details;
  // Just the recipient is filled in. The fixture's editor is "none", so the result one_step also
  // shows that a forward can go out without passing through an editor.
  f.to = "bob@x.example";
  compose_front.details = f;
  ASSERT_EQ(send_message(reader, "", "", "notes (fwd)", false, false, ComposeKind::forward),
            ComposeResult::one_step);
  std::string sent = queued_data();
  EXPECT_NE(header_of(sent).find("Subject: notes (fwd)\n"), std::string::npos);
  std::string body = body_of(sent);
  EXPECT_EQ(body.rfind("Forwarded message:\n", 0), 0u) << body;
  EXPECT_NE(body.find("From: Anne <a@x.example>\nSubject: notes\n"), std::string::npos) << body;
  EXPECT_NE(body.find("The notes.\n"), std::string::npos);
  // Delivery lines of the old message are left out, while From: and Subject: stay to show the
  // reader where the text came from.
  for (const char* gone : {"Return-Path:", "Received:", "Status:"})
    EXPECT_EQ(body.find(gone), std::string::npos) << gone;
}

TEST_F(Compose, ABangPathAsksForTheBounceBackCopy) {
  // The address has three hops, which is enough with this setting to bring up the question
  // answered by "y" below.
  reader.options.bounceback = 2;
  editor_appending("x\n");
  details("a!b!c!user", "Far away");
  terminal.type("y");
  ASSERT_EQ(send_message(reader, "", "", "", false, false), ComposeResult::edited_and_sent);
  EXPECT_NE(terminal.screens.back().find("\"Bounce\" a copy off the remote machine? (y/n) y"),
            std::string::npos);
  // The copy travels out along a!b!c and back over b!a to myhost!joe. The far machine c appears
  // once, as the turning point.
  EXPECT_NE(header_of(queued_data()).find("Cc: a!b!c!b!a!myhost!joe\n"), std::string::npos)
      << header_of(queued_data());
  std::vector<std::string> words = queued_words();
  // The header line alone would deliver nothing, so the return path has to be an envelope
  // recipient too.
  EXPECT_EQ(words.back(), "a!b!c!b!a!myhost!joe");
}

// The header texts are the program's for one composition at a time: what the header editor
// set for one message (Bcc, Reply-To and the rest) never reaches the next.
TEST_F(Compose, EachMessageStartsWithHeaderTextsOfItsOwn) {
  editor_appending("x\n");
  details("anne@x.example", "First");
  // Fills in header texts of many kinds at once, so that any one of them left over would show in
  // the second message.
  compose_front.edit_verify = [this](HeaderFields&) {
    ComposeHeaders& h = reader.compose_headers;
    h.bcc = h.expanded_bcc = "dora@y.example";
    h.reply_to = "list@x.example";
    h.in_reply_to = "<1@x>; from \"someone\"";
    h.references = "<1@x>";
    h.expires = "Mon, 4 Jan 2027";
    h.action = "Reply";
    h.priority = "urgent";
    h.user_header = "X-Extra: first";
  };
  ASSERT_EQ(send_message(reader, "", "", "", false, false), ComposeResult::edited_and_sent);
  // Confirms that the first message really carried such a text; without this the absence checks
  // below could pass for the wrong reason.
  ASSERT_NE(header_of(queued_data()).find("Reply-To: list@x.example\n"), std::string::npos);
  std::filesystem::remove_all(reader.paths.spool_dir);

  // The hook has to go as well, or it would set the same texts again for the second message.
  compose_front.edit_verify = nullptr;
  details("bob@x.example", "Second");
  ASSERT_EQ(send_message(reader, "", "", "", false, false), ComposeResult::edited_and_sent);
  std::string header = header_of(queued_data());
  for (const char* gone : {"Reply-To:", "In-Reply-To:", "References:", "Expires:", "Action:",
                           "Priority:", "X-Extra:", "dora"})
    EXPECT_EQ(header.find(gone), std::string::npos) << gone << " in\n" << header;
  // A Bcc left over would not show in the header, as Bcc is kept out of it, so the envelope is
  // checked as well.
  std::vector<std::string> words = queued_words();
  EXPECT_EQ(std::vector<std::string>(words.begin() + 4, words.end()),
            std::vector<std::string>{"bob@x.example"});
}

// Aliases may expand past the 2560 characters the original kept for a list: every recipient
// still gets the message, and the To header is folded before column 80.
TEST_F(Compose, AnExpansionOfManyThousandCharactersLosesNoRecipient) {
  // Eight groups of 20 members make 160 recipients. The members of one group take 468 characters
  // with their separators, so the expansion has at least 8 * 468 = 3744.
  std::string aliases, typed;
  std::vector<std::string> everyone;
  for (int group = 0; group < 8; ++group) {
    std::string name = "team" + std::to_string(group), members;
    for (int member = 0; member < 20; ++member) {
      everyone.push_back("t" + std::to_string(group) + "-member-" + std::to_string(member) +
                         "@x.example");
      members += (member ? ", " : "") + everyone.back();
    }
    aliases += name + " = Team = " + members + "\n";
    typed += (group ? " " : "") + name;
  }
  orv_test::write_file(dir.path() + "/aliastxt", aliases);
  std::string error;
  // The aliases are looked up in a database built from the text file, so it has to be built before
  // the message is composed.
  ASSERT_EQ(build_alias_database(dir.path(), error), 0) << error;
  editor_appending("x\n");
  details(typed, "Everyone");
  ASSERT_EQ(send_message(reader, "", "", "", false, false), ComposeResult::edited_and_sent);
  EXPECT_GT(reader.compose_headers.expanded_to.size(), 2560u);
  std::vector<std::string> words = queued_words();
  // The whole list is compared, so a lost, doubled or reordered recipient fails, not just a wrong
  // count.
  EXPECT_EQ(std::vector<std::string>(words.begin() + 4, words.end()), everyone);
  std::string header = header_of(queued_data());
  // Measures each header line without its newline; the tab that starts a folded line counts as one
  // character.
  for (size_t start = 0, end; (end = header.find('\n', start)) != std::string::npos;
       start = end + 1)
    EXPECT_LE(end - start, 80u) << header.substr(start, end - start);
  EXPECT_NE(header.find(everyone.back()), std::string::npos);
}

TEST(ComposeTexts, AddressHeadersWrapBeforeColumnEighty) {
  std::string thirty = std::string(17, 'a') + "@x.example.org";  // 31 characters... cut below
  thirty.resize(30);
  std::string list = thirty + ", " + thirty + ", " + thirty;
  // Two addresses and their separator take 62 characters and a third would bring the line to 94,
  // so the break comes after the second comma, whose space gives way to a newline and a tab.
  EXPECT_EQ(format_address_header(list, 3), thirty + ", " + thirty + ",\n\t" + thirty);
  EXPECT_EQ(format_address_header("a@x, b@y", 3), "a@x, b@y");
}

TEST(ComposeTexts, RecipientWordsAndFiles) {
  // A space inside quotes does not end a word, so "J Smith"@y stays whole. Each word is then put
  // in quotes, with its own quotes escaped by backslashes.
  EXPECT_EQ(quote_words("bob@x \"J Smith\"@y"), "\"bob@x\" \"\\\"J Smith\\\"@y\"");
  // The host is taken off only where it is the whole first hop, in its short or its full form;
  // xmyhost merely ends in the name and stays.
  EXPECT_EQ(strip_own_host("myhost!bob myhost.example.org!carl xmyhost!dora", "myhost",
                           "myhost.example.org"),
            "bob carl xmyhost!dora");
  // Spaces, commas and newlines all separate, and empty entries between them vanish, so the result
  // has one recipient to a line. Quotes around an address are kept.
  EXPECT_EQ(recipients_file_text("\"a@x\" \"b@y\",c@z\n\n"), "\"a@x\"\n\"b@y\"\nc@z\n");
  // Counting stops at the first word, so "rest" has no influence. An address with an "@" counts as
  // no bang path at all, hence 0 for a!b@c.
  EXPECT_EQ(count_bang_hops("a!b!c!user rest"), 3);
  EXPECT_EQ(count_bang_hops("a!b@c"), 0);
  EXPECT_EQ(bounce_address("a!b!c!user", "myhost", "joe"), "a!b!c!b!a!myhost!joe");
}

TEST(ComposeTexts, DateHasAFourDigitYearAndANumericZone) {
  ::setenv("TZ", "CET-1", 1);
  ::tzset();
  // In a POSIX TZ value the sign is reversed: CET-1 lies one hour east of UTC, so 10:05:09 UTC is
  // shown as 11:05:09 with +0100.
  EXPECT_EQ(date_text(1798106709), "Thu, 24 Dec 2026 11:05:09 +0100");
  ::setenv("TZ", "UTC0", 1);
  ::tzset();
  // The same instant in UTC: the hour and the zone change together, and the zone stays numeric as
  // +0000.
  EXPECT_EQ(date_text(1798106709), "Thu, 24 Dec 2026 10:05:09 +0000");
  ::unsetenv("TZ");
  ::tzset();
}

}  // namespace
}  // namespace orv
