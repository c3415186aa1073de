/*
 * Leaves folders in the ways a user can and then reads the files on disk to see what was kept,
 * stored or dropped. A test writes a folder, opens it, marks records in memory, queues its answers
 * and calls leave_folder or one of the functions around it. In these tests leave_folder returns 1
 * once the folder on disk has been brought up to date, 0 when it is left alone, and -1 when
 * leaving is called off or the folder has to be read again. Opening a folder replaces
 * reader.folder, so helpers that look into a second one set the first aside and put it back.
 */
#include "reader/ops/leavembox.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>

#include "reader/config/options.h"
#include "reader/core/folder_state.h"
#include "reader/core/reader.h"
#include "reader/ops/copy_message.h"
#include "reader/ops/envelope_line.h"
#include "tests/reader/ops/ops_fixture.h"

namespace orv {
namespace {

// Makes the messages of a folder count as read, which the question about moving them to the
// received folder depends on. Without it they count as new.
const std::string read_status = "Status: RO\n";

class LeaveFolder : public OpsFixture {
 protected:
  // Counts the messages as a fresh reading of the file finds them, so a folder that was written
  // but no longer splits in the right places is noticed.
  int count_in(const std::string& path) {
    FolderState keep = std::move(reader.folder);
    // A moved-from state holds nothing that can be relied on, so newmbox is given a fresh one. The
    // open folder comes back from `keep` at the end.
    reader.folder = FolderState{};
    newmbox(reader, path, false);
    int n = reader.folder.message_count;
    reader.folder.mail_file.reset();
    reader.folder = std::move(keep);
    return n;
  }
  // Only sets a flag in memory; the file changes when the folder is left. n is the place in the
  // present sort order, which need not be the place in the file.
  void mark_deleted(int n) { reader.folder.message(n)->status |= DELETED; }
  const std::string& received() { return reader.options.receivedmail.expanded; }
};

TEST_F(LeaveFolder, QuittingTheMailboxStoresReadMessagesWhenTheUserSaysYes) {
  const std::string& inbox = reader.paths.incoming_mailbox;
  orv_test::write_file(inbox, simple_folder({"one", "two"}, read_status));
  newmbox(reader, inbox, false);
  ASSERT_EQ(reader.folder.folder_type, INCOMING_MAILBOX);
  ASSERT_EQ(reader.folder.message_count, 2);
  answers() = {'y'};
  // With this mask an ordinary new file would get mode 0644. The received folder is expected with
  // 0600, so the mode must come from the storing code and not from the user's mask.
  mode_t old_mask = umask(022);
  try {
    quit(reader, true);
    FAIL() << "quit returned";
  } catch (const ProgramEnded& e) {
    EXPECT_EQ(e.code, 0);
  }
  EXPECT_EQ(asked(),
            std::vector<std::string>{"RECBOX: Move read messages to \"received\" folder? (y/n) "});
  EXPECT_EQ(reader.screen.error_text, "[Storing all messages.]");
  // The incoming mailbox is emptied but stays as a file, unlike an ordinary folder, which is
  // removed with its last message.
  EXPECT_EQ(orv_test::read_file(inbox), "");
  // Each message keeps its own From_ line: who delivered it, and when.
  std::string stored = orv_test::read_file(received());
  // rfind with position 0 can only match at the very start, so this says that the file begins with
  // this text.
  EXPECT_EQ(stored.rfind("From sender1@example.com Mon Jan  1 10:00:00 1993\nFrom: Sender 1", 0),
            0u)
      << stored;
  EXPECT_NE(stored.find("\nFrom sender2@example.com Mon Jan  2 10:00:00 1993\nFrom: Sender 2"),
            std::string::npos);
  EXPECT_NE(stored.find("Subject: two\nStatus: OR\n"), std::string::npos);
  EXPECT_EQ(stored.find("mailer-daemon"), std::string::npos);
  umask(old_mask);
  EXPECT_EQ(std::filesystem::status(received()).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(count_in(received()), 2);
}

TEST_F(LeaveFolder, OneReadMessageStoredIsReportedInTheSingular) {
  const std::string& inbox = reader.paths.incoming_mailbox;
  orv_test::write_file(inbox, simple_folder({"one"}, read_status) + simple_folder({"new"}));
  newmbox(reader, inbox, false);
  ASSERT_EQ(reader.folder.message_count, 2);
  // The answers are used in the order of the questions.
  answers() = {'y', 'y'};  // move the read one; keep the unread one
  EXPECT_EQ(leave_folder(reader, false, true, true), 1);
  EXPECT_EQ(asked().size(), 2u);
  EXPECT_EQ(asked()[1], "KEEPBOX: Keep unread message in incoming mailbox? (y/n) ");
  EXPECT_EQ(reader.screen.error_text, "[Keeping 1 message and storing 1.]");
  EXPECT_EQ(count_in(inbox), 1);
  EXPECT_EQ(count_in(received()), 1);
}

// After 'n' the read message stays in the mailbox, and the KEEPBOX question of the test before
// isn't put. Both messages are still there, and no received folder is made.
TEST_F(LeaveFolder, RefusingTheMoveKeepsUnreadMailWithoutAnotherQuestion) {
  const std::string& inbox = reader.paths.incoming_mailbox;
  orv_test::write_file(inbox, simple_folder({"old"}, read_status) + simple_folder({"new"}));
  newmbox(reader, inbox, false);
  answers() = {'n'};
  EXPECT_EQ(leave_folder(reader, false, true, true), 1);
  EXPECT_EQ(asked().size(), 1u);
  EXPECT_EQ(count_in(inbox), 2);
  EXPECT_FALSE(std::filesystem::exists(received()));
}

TEST_F(LeaveFolder, QuickQuitNeverAsksAndKeepsDeletedMessagesByDefault) {
  std::string path = open_folder("folder", simple_folder({"one", "two", "three"}));
  mark_deleted(2);
  // Marks a change that has to be written, so the deleted message must survive a rewrite and not
  // merely an untouched file.
  reader.folder.message(1)->status_changed = 1;
  try {
    quit(reader, false);
    FAIL() << "quit returned";
  } catch (const ProgramEnded& e) {
    EXPECT_EQ(e.code, 0);
  }
  EXPECT_TRUE(asked().empty());
  EXPECT_EQ(count_in(path), 3);
}

// The same three messages are tried in both folder forms. Message two is deleted, so message one
// lies before the first change and keeps its bytes, while message three is written again and gains
// a Status line.
TEST_F(LeaveFolder, AnOrdinaryFolderIsRewrittenInItsOwnFormFromItsFirstChangeAndReadsBack) {
  std::string mailbox = simple_folder({"one", "two", "three"});
  std::string control_a;
  for (const char* s : {"one", "two", "three"})
    control_a += std::string("\x01\x01\nSubject: ") + s + "\n\nBody of " + s + "\n\x01\x01\n";
  // kept_first is cut from the original at the start of message two, so it is the exact text that
  // must not change. `third` is written out by hand, because a rewritten message differs from its
  // original.
  struct Row {
    const char* form;
    std::string original, kept_first, third;
  } rows[] = {
      {"From_", mailbox, mailbox.substr(0, mailbox.find("From sender2")),
       "From sender3@example.com Mon Jan  3 10:00:00 1993\nFrom: Sender 3 <sender3@example.com>\n"
       "Subject: three\nStatus: OR\n\nBody of three\n"},
      {"0x01", control_a, control_a.substr(0, control_a.find("\x01\x01\nSubject: two")),
       "\x01\x01\nSubject: three\nStatus: OR\n\nBody of three\n\x01\x01\n"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.form);
    std::string path = open_folder("folder", r.original);
    mark_deleted(2);
    answers() = {'y'};
    EXPECT_EQ(leave_folder(reader, false, false, true), 1);
    EXPECT_EQ(asked(), std::vector<std::string>{"DELBOX: Delete message? (y/n) "});
    asked().clear();
    EXPECT_EQ(reader.screen.error_text, "[Keeping 2 messages and deleting 1.]");
    std::string bytes = orv_test::read_file(path);
    // The first message, unchanged, stays as it was on disk; the rest is in the same form.
    EXPECT_EQ(bytes, r.kept_first + r.third);
    // The size held in memory has to follow the rewrite, since the folder on disk now has a
    // different length.
    EXPECT_EQ(reader.folder.mailfile_size, int64_t(bytes.size()));
    EXPECT_EQ(count_in(path), 2);
    // No temporary file is left beside the folder.
    int files = 0;
    // The bool adds 1 for a regular file and 0 for a directory, so the folder itself makes the
    // count 1.
    for (auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file();
    EXPECT_EQ(files, 1);
    // The next row writes and opens the same path again, so the stream and the records of this one
    // are dropped first.
    reader.folder.mail_file.reset();
    reader.folder = FolderState{};
  }
}

// A folder mixing both kinds: a message opened by 0x01 0x01 and ended only by the From_ line
// after it. The new part must not begin right after it, where its 0x01 line would close that
// message instead of opening the next (found by fuzzing: the third message read back empty).
TEST_F(LeaveFolder, AMixedFolderKeepsEveryMessageWhenItsMiddleOneIsDeleted) {
  // Both later messages open with a From_ line and have no 0x01 line at all, so deleting the first
  // of them puts the start of the new part straight after the message opened by 0x01.
  const std::string rest =
      "From b@x.example Mon Jan  4 10:00:00 1993\nSubject: two\n\nbody two\n"
      "From c@x.example Mon Jan  4 10:00:00 1993\nSubject: three\n\nbody three\n";
  // The first message's last line may end in 0x01 bytes that close nothing (found by
  // fuzzing: the third message read back as a part of the first).
  for (const char* first_body : {"body one\n", "body one \x01\x01\r\n"}) {
    SCOPED_TRACE(first_body);
    std::string path =
        open_folder("mixed", std::string("\x01\x01\nSubject: one\n\n") + first_body + rest);
    ASSERT_EQ(reader.folder.message_count, 3);
    mark_deleted(2);
    answers() = {'y'};
    EXPECT_EQ(leave_folder(reader, false, false, true), 1);
    reader.folder.mail_file.reset();
    reader.folder = FolderState{};
    newmbox(reader, path, false);
    ASSERT_EQ(reader.folder.message_count, 2);
    // The subjects tell which two messages are left, which the count alone can't.
    EXPECT_EQ(reader.folder.message(1)->subject(), "one");
    EXPECT_EQ(reader.folder.message(2)->subject(), "three");
    // A message could come back with its subject and an empty body, so the body text is looked for
    // as well.
    EXPECT_NE(orv_test::read_file(path).find("body three"), std::string::npos);
    reader.folder.mail_file.reset();
    reader.folder = FolderState{};
  }
}

// The rewrite streams the folder through large blocks; its bytes must be those of copying the
// kept messages one by one, over a folder of several megabytes with every kind of message.
TEST_F(LeaveFolder, TheRewriteHasTheBytesOfTheMessageByMessageCopy) {
  std::string path = open_folder("folders/large", varied_folder(1500, 3));
  ASSERT_GT(reader.folder.message_count, 1000);
  for (int i = 1; i <= reader.folder.message_count; ++i) {
    // Message 1 becomes unread, 2 new and 3 read, and so on in turn, so the rewrite meets all
    // three ways of writing the Status line.
    reader.folder.message(i)->status = std::array<uint16_t, 3>{0, UNREAD, NEW | UNREAD}[i % 3];
    // The 0x01 messages get a From_ line dated so, as they have no Date: header.
    reader.folder.message(i)->time_sent = 726134400 + i;
  }
  mark_deleted(2);
  // The expectation is built before leave_folder runs, because leaving changes both the file and
  // the records it is made from.
  std::string expected_path = dir.file("expected");
  {
    auto out = platform::DosFile::open(expected_path, "wb");
    ASSERT_TRUE(out);
    // Message 1 is unchanged and stays as it is.
    out->puts(orv_test::read_file(path).substr(0, size_t(reader.folder.message(2)->offset)));
    // Starts at 3: message 1 was taken over as raw bytes above, and message 2 is the deleted one.
    for (int i = 3; i <= reader.folder.message_count; ++i) {
      MessageHeader m = *reader.folder.message(i);
      // Done on a copy, so the reader's record still says NEW when leave_folder begins. With NEW
      // gone and UNREAD left, the message gets "Status: O" instead of no Status line.
      m.status &= uint16_t(~NEW);  // leaving clears it before writing
      // In a folder of mixed kinds a 0x01 message has no From_ line of its own, so one is made for
      // it. The others bring theirs along in the copy.
      if (!has_own_from_line(m, *reader.folder.mail_file))
        out->puts(made_from_line(m, *reader.folder.mail_file, 0));
      ASSERT_EQ(copy_message_record(m, *reader.folder.mail_file, "", *out, false, false, true, "\n",
                                    FromLines::kept),
                CopyResult::copied);
    }
    ASSERT_TRUE(out->close());
  }
  // The deletion goes through on this option alone: the last argument of leave_folder is false,
  // and no answer is queued.
  reader.options.alwaysdelete = 1;
  EXPECT_EQ(leave_folder(reader, false, true, false), 1);
  // Compared as a bool, so that a failure doesn't print several megabytes.
  EXPECT_TRUE(orv_test::read_file(path) == orv_test::read_file(expected_path));
  EXPECT_EQ(reader.folder.mailfile_size, int64_t(orv_test::read_file(path).size()));
}

TEST_F(LeaveFolder, TheFolderIsWrittenInMailboxOrderAndTheSortOrderKept) {
  // A negative value reverses the order, so the first message shown is the last in the file. "two"
  // is in the middle either way.
  reader.options.sortby = -SORT_MAILBOX;
  std::string path = open_folder("folder", simple_folder({"one", "two", "three"}));
  ASSERT_EQ(reader.folder.message(1)->subject(), "three");
  mark_deleted(2);  // "two"
  answers() = {'y'};
  EXPECT_EQ(leave_folder(reader, false, false, true), 1);
  EXPECT_EQ(reader.options.sortby, -SORT_MAILBOX);
  std::string bytes = orv_test::read_file(path);
  // In the file "one" must come before "three", although the list shown to the user has them the
  // other way round.
  EXPECT_LT(bytes.find("Subject: one"), bytes.find("Subject: three"));
  EXPECT_EQ(bytes.find("Subject: two"), std::string::npos);
}

TEST_F(LeaveFolder, TheLastMessageDeletedRemovesAnOrdinaryFolder) {
  std::string path = open_folder("folder", simple_folder({"only"}));
  mark_deleted(1);
  answers() = {'y'};
  EXPECT_EQ(leave_folder(reader, false, false, true), 1);
  EXPECT_EQ(reader.screen.error_text, "[Deleting all messages.]");
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(LeaveFolder, WithKeepEmptyTheFolderStaysEmpty) {
  reader.options.keepempty = 1;
  std::string path = open_folder("folder", simple_folder({"only"}));
  mark_deleted(1);
  answers() = {'y'};
  EXPECT_EQ(leave_folder(reader, false, false, true), 1);
  // With keepempty set, the folder stays as an empty file where the test before saw it removed,
  // and the message names it.
  EXPECT_EQ(reader.screen.error_text, "Keeping empty folder '" + path + "'.");
  EXPECT_EQ(orv_test::read_file(path), "");
}

TEST_F(LeaveFolder, NewMailBetweenReadingAndQuittingWritesNothing) {
  std::string path = open_folder("folder", simple_folder({"one", "two"}));
  mark_deleted(1);
  std::string grown = orv_test::read_file(path) + simple_folder({"late"});
  // Mail arrives after the folder was read: the old bytes are unchanged and a third message
  // follows them.
  orv_test::write_file(path, grown);
  answers() = {'y'};
  EXPECT_EQ(leave_folder(reader, false, true, true), -1);
  EXPECT_EQ(reader.screen.error_text, "New mail has just arrived. Resynchronizing...");
  // The deletion isn't carried out on disk either; the file still holds all three messages.
  EXPECT_EQ(orv_test::read_file(path), grown);
}

TEST_F(LeaveFolder, NothingChangedLeavesTheFileAlone) {
  std::string original = simple_folder({"one", "two"});
  std::string path = open_folder("folder", original);
  // 0 means that nothing was written, and the bytes are compared to confirm it.
  EXPECT_EQ(leave_folder(reader, false, false, true), 0);
  EXPECT_EQ(reader.screen.error_text, "Folder unchanged.");
  EXPECT_EQ(orv_test::read_file(path), original);
}

TEST_F(LeaveFolder, AnsweringQAbandons) {
  std::string original = simple_folder({"one", "two"});
  std::string path = open_folder("folder", original);
  mark_deleted(1);
  // 'q' at the deletion question calls off the leaving itself: the result is -1, not 0, and the
  // file isn't touched.
  answers() = {'q'};
  EXPECT_EQ(leave_folder(reader, false, false, true), -1);
  EXPECT_EQ(orv_test::read_file(path), original);
}

TEST_F(LeaveFolder, StoredMessagesGoIntoAControlAReceivedFolderFramed) {
  // The received folder already exists in the 0x01 form, and stored messages take the form of the
  // folder they go into. In the first test, where it had yet to be made, they went in with their
  // From_ lines.
  orv_test::write_file(received(), "\x01\x01\nSubject: kept\n\nx\n\x01\x01\n");
  const std::string& inbox = reader.paths.incoming_mailbox;
  orv_test::write_file(inbox, simple_folder({"one"}, read_status));
  newmbox(reader, inbox, false);
  answers() = {'y'};
  EXPECT_EQ(leave_folder(reader, false, true, true), 1);
  std::string bytes = orv_test::read_file(received());
  EXPECT_EQ(bytes.find("From mailer-daemon"), std::string::npos);
  // The opening 0x01 line stands directly before the header, so the message's own From_ line was
  // left out.
  EXPECT_NE(bytes.find("\x01\x01\nFrom: Sender 1"), std::string::npos);
  EXPECT_EQ(bytes.substr(bytes.size() - 3), "\x01\x01\n");
  EXPECT_EQ(count_in(received()), 2);
}

TEST_F(LeaveFolder, ResynchronisingKeepsNewMessagesNewAndReadsTheFolderAgain) {
  const std::string& inbox = reader.paths.incoming_mailbox;
  orv_test::write_file(inbox, simple_folder({"one", "two", "three"}));
  newmbox(reader, inbox, false);
  ASSERT_EQ(reader.folder.message_count, 3);
  mark_deleted(3);
  answers() = {'y'};
  EXPECT_EQ(resynchronise(reader), 1);
  EXPECT_EQ(asked().size(), 1u);  // only the deletion: nothing is moved while resynchronising
  ASSERT_EQ(reader.folder.message_count, 2);
  // Leaving clears NEW, but here the user goes on reading the same folder, so the flag has to last
  // through the writing and the second reading.
  EXPECT_TRUE(reader.folder.message(1)->status & NEW);
  EXPECT_FALSE(std::filesystem::exists(received()));
}

TEST_F(LeaveFolder, ExitWithoutChangesEndsAtOnceWhenNothingChanged) {
  open_folder("folder", simple_folder({"one"}));
  try {
    exit_without_changes(reader);
    FAIL() << "returned";
  } catch (const ProgramEnded& e) {
    EXPECT_EQ(e.code, 0);
  }
  EXPECT_EQ(terminal.output.find("Abandon"), std::string::npos);
}

TEST_F(LeaveFolder, ExitWithoutChangesAsksAboutOneDeletedMessage) {
  std::string original = simple_folder({"one", "two"});
  std::string path = open_folder("folder", original);
  mark_deleted(1);
  // This question reads its key from the terminal, while those of leave_folder are answered
  // through answers().
  terminal.type("n");
  EXPECT_EQ(exit_without_changes(reader), -1);
  EXPECT_NE(terminal.output.find("Abandon change to mailbox? (y/n) "), std::string::npos);
  terminal.type("y");
  EXPECT_THROW(exit_without_changes(reader), ProgramEnded);
  // Neither answer writes anything: 'n' returns to the folder with the mark still set, and 'y'
  // ends the program with the file as it was.
  EXPECT_EQ(orv_test::read_file(path), original);
}

TEST_F(LeaveFolder, ChangeFolderLeavesAndOpensTheOther) {
  std::string path = open_folder("folders/first", simple_folder({"one", "two"}));
  std::string other = reader.options.maildir.expanded + "/second";
  orv_test::write_file(other, simple_folder({"a", "b", "c"}));
  mark_deleted(1);
  answers() = {'y'};
  std::vector<std::string> errors;
  // Notes the error text before each key is read. The refusal of the first name would otherwise be
  // lost by the time change_folder returns.
  terminal.before_key = [&] { errors.push_back(reader.screen.error_text); };
  // A leading '=' stands for the folder directory, as the error text below shows. The missing name
  // is refused and asked for again, so one call uses both lines.
  terminal.type("=missing\n=second\n");
  EXPECT_EQ(change_folder(reader), 1);
  EXPECT_NE(
      std::find(errors.begin(), errors.end(),
                "Can't open folder '" + reader.options.maildir.expanded + "/missing' for reading!"),
      errors.end());
  EXPECT_EQ(reader.folder.message_count, 3);
  // The folder left behind was written on the way out: of its two messages the deleted one is
  // gone.
  EXPECT_EQ(count_in(path), 1);
}

TEST_F(LeaveFolder, ChangeFolderToTheOpenFolderIsRefused) {
  open_folder("folders/first", simple_folder({"one"}));
  // The name is typed in another form than the path the folder was opened with, and still has to
  // be recognised as the same folder.
  terminal.type("=first\n");
  change_folder(reader);
  EXPECT_EQ(reader.screen.error_text, "Already reading that folder!");
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

// Every message of `path` as the copier writes it without a Status: update: the bytes a
// reader sees, whatever form the folder is in.
std::vector<std::string> messages_of(Reader& reader, const std::string& path) {
  // newmbox replaces reader.folder, so the open folder is moved aside and put back at the end. The
  // caller has to open `path` itself if it wants to work on it.
  FolderState keep = std::move(reader.folder);
  reader.folder = FolderState{};
  newmbox(reader, path, false);
  std::vector<std::string> messages;
  // A scratch file beside the folder, written anew for each message and removed after the loop.
  std::string out_path = path + ".message";
  for (int i = 1; i <= reader.folder.message_count; ++i) {
    auto out = platform::DosFile::open(out_path, "wb");
    copy_message_record(*reader.folder.message(i), *reader.folder.mail_file, "", *out, false, false,
                        false);
    out->close();
    messages.push_back(orv_test::read_file(out_path));
  }
  std::remove(out_path.c_str());
  reader.folder.mail_file.reset();
  reader.folder = std::move(keep);
  return messages;
}

// The body has to end in a line end, or the separator of the next message would run on from its
// last line and not be seen. n also sets the minute, so 3 gives "10:03:00".
std::string message_with_body(int n, const std::string& body) {
  // For a single-digit n the line takes 50 characters and the closing NUL, and snprintf won't
  // write beyond the buffer in any case.
  char separator[80];
  std::snprintf(separator, sizeof separator,
                "From sender%d@example.com Mon Jan  4 10:%02d:00 1993\n", n, n);
  // The brackets build a std::string first. Without them the array and the literal next to it
  // would be added as two pointers, which doesn't compile.
  return separator + ("Subject: message " + std::to_string(n) + "\n\n") + body;
}

// The messages are copied out before and after the folder is left, and the two lists compared.
// What counts is what a reader sees, not the bytes of the file, which do change.
TEST_F(LeaveFolder, AFolderReadAndLeftReadsBackWithTheSameMessages) {
  struct Row {
    const char* name;
    std::string bytes;
    int count;
  };
  std::string ctrl_z_second;
  for (int n = 1; n <= 5; ++n)
    ctrl_z_second += message_with_body(n, n == 2 ? "binary\x1a"
                                                   "data\nmore\n"
                                                 : "plain\n");
  const Row rows[] = {
      {"a Ctrl-Z in the second of five messages", ctrl_z_second, 5},
      {"a Ctrl-Z at a line start, and as the file's last byte",
       message_with_body(1,
                         "\x1a\n\x1a"
                         "after\n") +
           message_with_body(2, "b\n") + "\x1a",
       2},
      {"body lines that look like separators",
       message_with_body(1, "From my point of view\nFrom \n>From quoted\n") +
           message_with_body(2, "From here\n"),
       2},
      {"long lines, one beginning From",
       message_with_body(1, std::string(600, 'x') + "\nFrom " + std::string(1100, 'y') + "\n") +
           message_with_body(2, std::string(511, 'z') + "\n"),
       2},
      {"a 0x01 folder with both",
       "\x01\x01\nSubject: a\n\nFrom the start\nbinary\x1a\n\x01\x01\n"
       "\x01\x01\nSubject: b\n\n" +
           std::string(700, 'F') + "\n\x01\x01\n",
       2},
  };
  for (const Row& r : rows) {
    // Every row runs as an ordinary folder and as the incoming mailbox, since the two are read in
    // different ways and must give the same messages.
    for (bool incoming : {false, true}) {
      SCOPED_TRACE(std::string(r.name) + (incoming ? ", the incoming mailbox" : ""));
      std::string path = incoming ? reader.paths.incoming_mailbox : dir.file("folders/f");
      orv_test::write_file(path, r.bytes);
      std::vector<std::string> before = messages_of(reader, path);
      ASSERT_EQ(int(before.size()), r.count);
      // messages_of put the earlier state back, so the folder is opened again here to be left.
      newmbox(reader, path, false);
      ASSERT_EQ(reader.folder.message_count, r.count);
      // Read and quit: the incoming mailbox keeps them, as 'Q' with no questions does.
      for (int i = 1; i <= reader.folder.message_count; ++i)
        reader.folder.message(i)->status_changed = 1;
      ASSERT_EQ(leave_folder(reader, false, true, false), 1) << reader.screen.error_text;
      // Guards against an empty success: if nothing had been written, the messages would agree in
      // any case.
      EXPECT_NE(orv_test::read_file(path), r.bytes);  // it was rewritten
      std::vector<std::string> after = messages_of(reader, path);
      ASSERT_EQ(after.size(), before.size());
      // A From_ folder stays one, where a body line beginning "From " gets its '>'.
      bool from_form = r.bytes.rfind("From ", 0) == 0;
      for (size_t i = 0; i < before.size(); ++i) {
        std::string expected = before[i];
        // Puts '>' after the line end, so "\nFrom here" becomes "\n>From here". `at` then stands
        // on the '>', past that line end, so the same place isn't found twice. The first body line
        // is found too, because the empty line after the header ends just before it, and ">From
        // quoted" doesn't match.
        for (size_t at = 0; from_form && (at = expected.find("\nFrom ", at)) != std::string::npos;)
          expected.insert(at += 1, ">");
        EXPECT_TRUE(after[i] == expected) << "message " << i + 1 << ":\n" << after[i];
      }
      // A folder must come back in the form it had, judged by its first line.
      EXPECT_EQ(orv_test::read_file(path).rfind(from_form ? "From " : "\x01\x01\n", 0), 0u);
      reset_folder();
    }
  }
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

TEST_F(LeaveFolder, AFolderMadeReadOnlyIsLeftIntact) {
  for (bool incoming : {false, true}) {
    SCOPED_TRACE(incoming ? "the incoming mailbox" : "an ordinary folder");
    std::string bytes = simple_folder({"one", "two"}, read_status);
    std::string path = incoming ? reader.paths.incoming_mailbox : dir.file("folders/f");
    orv_test::write_file(path, bytes);
    newmbox(reader, path, false);
    ASSERT_EQ(reader.folder.message_count, 2);
    std::filesystem::permissions(path, std::filesystem::perms(0444));
    mark_deleted(1);
    // The deletion needs no answer, so the missing write permission is what stops the rewrite.
    reader.options.alwaysdelete = 1;
    EXPECT_EQ(leave_folder(reader, false, true, false), 0);
    EXPECT_EQ(reader.screen.error_text,
              "Permission to append to " + path + " denied!  Leaving folder intact.\n");
    EXPECT_EQ(orv_test::read_file(path), bytes);
    // The mode must still be 0444: the program may not make the folder writable to get its way.
    EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms(0444));
    EXPECT_FALSE(std::filesystem::exists(received()));  // nothing stored either
    std::filesystem::permissions(path, std::filesystem::perms(0600));
    reset_folder();
  }
}

// Two readers on one folder: the other one rewrote it after this one read it. This one must
// not write its own idea of the folder over that, but read it again.
TEST_F(LeaveFolder, AFolderAnotherReaderChangedIsReadAgainNotWrittenOver) {
  std::string path = open_folder("folders/f", simple_folder({"one", "two", "three"}));
  // Marks "three" by its place in the list as first read. In the other reader's version the same
  // message is number 2.
  mark_deleted(3);
  reader.options.alwaysdelete = 1;
  // The other reader deleted message 1 and rewrote the folder.
  std::string theirs =
      "\x01\x01\nSubject: two\n\nBody of two\n\x01\x01\n"
      "\x01\x01\nSubject: three\n\nBody of three\n\x01\x01\n";
  orv_test::write_file(path, theirs);
  EXPECT_EQ(leave_folder(reader, false, true, false), -1);
  EXPECT_EQ(orv_test::read_file(path), theirs);
  EXPECT_EQ(reader.screen.error_text,
            path + " was changed by another program; it has been read again.");
  ASSERT_EQ(reader.folder.message_count, 2);
  EXPECT_EQ(reader.folder.message(1)->subject(), "two");
  // The mark belonged to the old list and isn't carried over, so the user has to delete the
  // message again.
  EXPECT_FALSE(reader.folder.message(2)->status & DELETED);
}

// Leaving after reading only the last message writes that message only: the bytes before it
// stay on disk as they were, and the folder is the same file.
TEST_F(LeaveFolder, OnlyThePartFromTheFirstChangedMessageOnIsWritten) {
  std::string bytes = simple_folder({"one", "two", "three"}, "Status: O\n");
  std::string path = open_folder("folders/f", bytes);
  ASSERT_EQ(reader.folder.message_count, 3);
  // The inode number stays the same while a file is written in place and changes when another file
  // is renamed over it. 0 stands for a file that can't be looked up.
  auto inode = [&] {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
  };
  auto before = inode();
  reader.folder.message(3)->status &= uint16_t(~UNREAD);  // read, as the pager does
  reader.folder.message(3)->status_changed = 1;
  EXPECT_EQ(leave_folder(reader, false, true, false), 1);
  std::string after = orv_test::read_file(path);
  // This offset, taken from the original text, also holds for the new file, because nothing before
  // the third message may change.
  size_t third = bytes.find("From sender3");
  EXPECT_EQ(after.substr(0, third), bytes.substr(0, third));
  // The last message alone was written anew, in the folder's own form.
  std::string rest = after.substr(third);
  EXPECT_EQ(rest.rfind("From sender3@example.com Mon Jan  3 10:00:00 1993\n", 0), 0u) << rest;
  EXPECT_EQ(rest.find("Subject: one"), std::string::npos);
  // Only the third message was marked as read, so "Status: O" has become "Status: OR" in the part
  // that was written.
  EXPECT_NE(rest.find("Status: OR"), std::string::npos) << rest;
  EXPECT_EQ(inode(), before);
  std::vector<std::string> read_back = messages_of(reader, path);
  ASSERT_EQ(read_back.size(), 3u);
  EXPECT_NE(read_back[2].find("Body of three"), std::string::npos);
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

TEST_F(LeaveFolder, ARewriteThatCouldNotBeFinishedIsNeverWrittenOver) {
  std::string bytes = simple_folder({"one", "two"});
  std::string path = dir.file("folders/f");
  orv_test::write_file(path, bytes);
  // Not a rewrite this program can finish: it stays, and so does the folder.
  orv_test::write_file(path + ".snd", "ORV-REWRITE broken\n");
  newmbox(reader, path, false);
  EXPECT_NE(reader.screen.error_text.find("Couldn't finish the rewrite of " + path),
            std::string::npos)
      << reader.screen.error_text;
  // The leftover file doesn't keep the folder from being read.
  ASSERT_EQ(reader.folder.message_count, 2);
  mark_deleted(1);
  reader.options.alwaysdelete = 1;
  EXPECT_EQ(leave_folder(reader, false, true, false), 0);
  EXPECT_EQ(reader.screen.error_text, "Permission to create temp file " + path +
                                          ".snd for writing denied! Leaving folder intact.");
  EXPECT_EQ(orv_test::read_file(path), bytes);
  EXPECT_EQ(orv_test::read_file(path + ".snd"), "ORV-REWRITE broken\n");
}

}  // namespace
}  // namespace orv
