/*
 * Checks what happens to a folder's file when the reader leaves it: which messages are kept,
 * deleted or moved to the received folder, which questions are asked, and which bytes end up on
 * disk. A typical test writes a folder, opens it into the global folder_state, marks messages,
 * queues replies in answers() and calls leave_folder or a command built around it. It then
 * compares asked(), error_text and the files. leave_folder returns 1 after writing, 0 when nothing
 * changed and -1 when leaving was given up. Commands that end the program throw ProgramEnded here,
 * so the test can go on and look at the files.
 */
#include "reader/core/leavembox.h"

#include <gtest/gtest.h>

#include <array>

#include "reader/ops/copy_message.h"

#include "reader/config/options.h"
#include "reader/core/folder_state.h"
#include "tests/reader/ops/ops_fixture.h"

namespace orv {
namespace {

// Makes simple_folder's messages count as already read. The reader writes the same status as "OR",
// so finding "Status: OR" in an output file shows that the header was rewritten and not merely
// copied.
const std::string read_status = "Status: RO\n";

class LeaveFolder : public OpsFixture {
 protected:
  // Counts messages by opening the file with the reader itself, which also proves that a written
  // folder can be read back. newmbox fills the global folder_state, so the open folder is moved
  // aside and put back afterwards. The fresh FolderState is needed because a moved-from one has no
  // dependable contents.
  int count_in(const std::string& path) {
    FolderState keep = std::move(folder_state);
    folder_state = FolderState{};
    newmbox(path, false);
    int n = folder_state.message_count;
    folder_state.mail_file.reset();
    folder_state = std::move(keep);
    return n;
  }
  void mark_deleted(int n) { folder_state.message(n)->status |= DELETED; }
  const std::string& received() { return options.receivedmail.expanded; }
};

TEST_F(LeaveFolder, QuittingTheMailboxStoresReadMessagesWhenTheUserSaysYes) {
  const std::string& inbox = reader_paths.incoming_mailbox;
  orv_test::write_file(inbox, simple_folder({"one", "two"}, read_status));
  newmbox(inbox, false);
  ASSERT_EQ(folder_state.folder_type, INCOMING_MAILBOX);
  ASSERT_EQ(folder_state.message_count, 2);
  answers() = {'y'};
  // quit must not return. FAIL marks the test if it does, and the catch checks the exit code.
  try {
    quit(true);
    FAIL() << "quit returned";
  } catch (const ProgramEnded& e) {
    EXPECT_EQ(e.code, 0);
  }
  EXPECT_EQ(asked(), std::vector<std::string>{"RECBOX: Move read messages to \"received\" folder? (y/n) "});
  EXPECT_EQ(error_text, "[Storing all messages.]");
  EXPECT_EQ(orv_test::read_file(inbox), "");
  std::string stored = orv_test::read_file(received());
  // rfind with position 0 tests the start of the text: a received folder created by this move
  // opens with a "From mailer-daemon" line.
  EXPECT_EQ(stored.rfind("From mailer-daemon ", 0), 0u);
  EXPECT_NE(stored.find("Subject: two\nStatus: OR\n"), std::string::npos);
  EXPECT_EQ(count_in(received()), 2);
}

TEST_F(LeaveFolder, OneReadMessageStoredIsReportedInTheSingular) {
  const std::string& inbox = reader_paths.incoming_mailbox;
  orv_test::write_file(inbox, simple_folder({"one"}, read_status) + simple_folder({"new"}));
  newmbox(inbox, false);
  ASSERT_EQ(folder_state.message_count, 2);
  // Replies are used in the order the questions come. The totals confirm it: one message is left
  // in the mailbox and one is in the received folder.
  answers() = {'y', 'y'};  // move the read one; keep the unread one
  EXPECT_EQ(leave_folder(false, true, true), 1);
  EXPECT_EQ(asked().size(), 2u);
  EXPECT_EQ(asked()[1], "KEEPBOX: Keep unread message in incoming mailbox? (y/n) ");
  EXPECT_EQ(error_text, "[Keeping 1 message and storing 1.]");
  EXPECT_EQ(count_in(inbox), 1);
  EXPECT_EQ(count_in(received()), 1);
}

// Saying no to the move keeps everything, so asking about the unread message would be pointless.
// The received folder must not even be created, yet the result is 1 although both messages stay.
TEST_F(LeaveFolder, RefusingTheMoveKeepsUnreadMailWithoutAnotherQuestion) {
  const std::string& inbox = reader_paths.incoming_mailbox;
  orv_test::write_file(inbox, simple_folder({"old"}, read_status) + simple_folder({"new"}));
  newmbox(inbox, false);
  answers() = {'n'};
  EXPECT_EQ(leave_folder(false, true, true), 1);
  EXPECT_EQ(asked().size(), 1u);
  EXPECT_EQ(count_in(inbox), 2);
  EXPECT_FALSE(std::filesystem::exists(received()));
}

// No replies are queued, since quit(false) must not ask. Without a question and without
// options.alwaysdelete the deleted message is kept, so all three remain.
TEST_F(LeaveFolder, QuickQuitNeverAsksAndKeepsDeletedMessagesByDefault) {
  std::string path = open_folder("folder", simple_folder({"one", "two", "three"}));
  mark_deleted(2);
  folder_state.message(1)->status_changed = 1;
  try {
    quit(false);
    FAIL() << "quit returned";
  } catch (const ProgramEnded& e) {
    EXPECT_EQ(e.code, 0);
  }
  EXPECT_TRUE(asked().empty());
  EXPECT_EQ(count_in(path), 3);
}

// In this form a line of two control-A bytes stands before and after each message, so two such
// lines meet between neighbours. mailfile_size must match the bytes written.
TEST_F(LeaveFolder, AnOrdinaryFolderIsRewrittenInTheControlAFormAndReadsBack) {
  std::string path = open_folder("folder", simple_folder({"one", "two", "three"}));
  mark_deleted(2);
  answers() = {'y'};
  EXPECT_EQ(leave_folder(false, false, true), 1);
  EXPECT_EQ(asked(), std::vector<std::string>{"DELBOX: Delete message? (y/n) "});
  EXPECT_EQ(error_text, "[Keeping 2 messages and deleting 1.]");
  std::string bytes = orv_test::read_file(path);
  EXPECT_EQ(bytes,
            "\x01\x01\nFrom: Sender 1 <sender1@example.com>\nSubject: one\nStatus: OR\n\n"
            "Body of one\n\x01\x01\n"
            "\x01\x01\nFrom: Sender 3 <sender3@example.com>\nSubject: three\nStatus: OR\n\n"
            "Body of three\n\x01\x01\n");
  EXPECT_EQ(folder_state.mailfile_size, int64_t(bytes.size()));
  EXPECT_EQ(count_in(path), 2);
  // No temporary file is left beside the folder.
  int files = 0;
  // The folder itself is the one regular file expected here; a leftover temporary file would make
  // it two.
  for (auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

// The rewrite streams the folder through large blocks; its bytes must be those of copying the
// kept messages one by one, over a folder of several megabytes with every kind of message.
TEST_F(LeaveFolder, TheRewriteHasTheBytesOfTheMessageByMessageCopy) {
  std::string path = open_folder("folders/large", varied_folder(1500, 3));
  ASSERT_GT(folder_state.message_count, 1000);
  for (int i = 1; i <= folder_state.message_count; ++i) {
    // Message 1 gets UNREAD, message 2 NEW and UNREAD, message 3 neither, and so on round. This
    // assigns the whole status, so the deletion mark has to be set after the loop.
    folder_state.message(i)->status = std::array<uint16_t, 3>{0, UNREAD, NEW | UNREAD}[i % 3];
  }
  mark_deleted(2);
  std::string expected_path = dir.file("expected");
  {
    // The expected file must be built before leave_folder runs, because the copy reads from the
    // folder that is about to be rewritten.
    auto out = platform::DosFile::open(expected_path, "wb");
    ASSERT_TRUE(out);
    for (int i = 1; i <= folder_state.message_count; ++i) {
      if (i == 2) continue;
      // Working on a copy of the header leaves the NEW bit in the open folder for leave_folder
      // itself to clear.
      MessageHeader m = *folder_state.message(i);
      m.status &= uint16_t(~NEW);  // leaving clears it before writing
      out->puts("\x01\x01\n");
      ASSERT_EQ(copy_message_record(m, *folder_state.mail_file, "", *out, false, false, true, "\n"),
                CopyResult::copied);
      out->puts("\x01\x01\n");
    }
    ASSERT_TRUE(out->close());
  }
  // With this option set and questions turned off, the deleted message is dropped without asking,
  // unlike in the quick quit above.
  options.alwaysdelete = 1;
  EXPECT_EQ(leave_folder(false, true, false), 1);
  // Comparing inside EXPECT_TRUE keeps a failure from printing megabytes of folder text.
  EXPECT_TRUE(orv_test::read_file(path) == orv_test::read_file(expected_path));
  EXPECT_EQ(folder_state.mailfile_size, int64_t(orv_test::read_file(path).size()));
}

// The negative sort value reverses mailbox order, so message 1 is "three", while "two" is number 2
// either way. The file must still come out as "one", "three", and the user's sort setting must
// survive the rewrite.
TEST_F(LeaveFolder, TheFolderIsWrittenInMailboxOrderAndTheSortOrderKept) {
  options.sortby = -SORT_MAILBOX;
  std::string path = open_folder("folder", simple_folder({"one", "two", "three"}));
  ASSERT_EQ(folder_state.message(1)->subject(), "three");
  mark_deleted(2);  // "two"
  answers() = {'y'};
  EXPECT_EQ(leave_folder(false, false, true), 1);
  EXPECT_EQ(options.sortby, -SORT_MAILBOX);
  std::string bytes = orv_test::read_file(path);
  EXPECT_LT(bytes.find("Subject: one"), bytes.find("Subject: three"));
  EXPECT_EQ(bytes.find("Subject: two"), std::string::npos);
}

// An ordinary folder left without messages is removed from disk, not kept as an empty file, unless
// keepempty is set as in the next test.
TEST_F(LeaveFolder, TheLastMessageDeletedRemovesAnOrdinaryFolder) {
  std::string path = open_folder("folder", simple_folder({"only"}));
  mark_deleted(1);
  answers() = {'y'};
  EXPECT_EQ(leave_folder(false, false, true), 1);
  EXPECT_EQ(error_text, "[Deleting all messages.]");
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(LeaveFolder, WithKeepEmptyTheFolderStaysEmpty) {
  options.keepempty = 1;
  std::string path = open_folder("folder", simple_folder({"only"}));
  mark_deleted(1);
  answers() = {'y'};
  EXPECT_EQ(leave_folder(false, false, true), 1);
  EXPECT_EQ(error_text, "Keeping empty folder '" + path + "'.");
  EXPECT_EQ(orv_test::read_file(path), "");
}

// The file grows after it was opened, as when mail is delivered meanwhile. Rewriting from the old
// message list would lose the late message, so leaving stops with -1 and the file keeps every
// byte.
TEST_F(LeaveFolder, NewMailBetweenReadingAndQuittingWritesNothing) {
  std::string path = open_folder("folder", simple_folder({"one", "two"}));
  mark_deleted(1);
  std::string grown = orv_test::read_file(path) + simple_folder({"late"});
  orv_test::write_file(path, grown);
  answers() = {'y'};
  EXPECT_EQ(leave_folder(false, true, true), -1);
  EXPECT_EQ(error_text, "New mail has just arrived. Resynchronizing...");
  EXPECT_EQ(orv_test::read_file(path), grown);
}

// With nothing to save, the file is not even converted to the control-A form: it stays byte for
// byte as it was.
TEST_F(LeaveFolder, NothingChangedLeavesTheFileAlone) {
  std::string original = simple_folder({"one", "two"});
  std::string path = open_folder("folder", original);
  EXPECT_EQ(leave_folder(false, false, true), 0);
  EXPECT_EQ(error_text, "Folder unchanged.");
  EXPECT_EQ(orv_test::read_file(path), original);
}

// Replying 'q' to the deletion question gives up leaving altogether, whereas 'n' would answer that
// question.
TEST_F(LeaveFolder, AnsweringQAbandons) {
  std::string original = simple_folder({"one", "two"});
  std::string path = open_folder("folder", original);
  mark_deleted(1);
  answers() = {'q'};
  EXPECT_EQ(leave_folder(false, false, true), -1);
  EXPECT_EQ(orv_test::read_file(path), original);
}

// The existing received folder decides the form of what is appended. Because it uses control-A
// lines, the stored message is framed the same way and gets no "From mailer-daemon" line; mixing
// the two forms could keep the folder from reading back as 2 messages.
TEST_F(LeaveFolder, StoredMessagesGoIntoAControlAReceivedFolderFramed) {
  orv_test::write_file(received(), "\x01\x01\nSubject: kept\n\nx\n\x01\x01\n");
  const std::string& inbox = reader_paths.incoming_mailbox;
  orv_test::write_file(inbox, simple_folder({"one"}, read_status));
  newmbox(inbox, false);
  answers() = {'y'};
  EXPECT_EQ(leave_folder(false, true, true), 1);
  std::string bytes = orv_test::read_file(received());
  EXPECT_EQ(bytes.find("From mailer-daemon"), std::string::npos);
  EXPECT_NE(bytes.find("\x01\x01\nFrom: Sender 1"), std::string::npos);
  EXPECT_EQ(bytes.substr(bytes.size() - 3), "\x01\x01\n");
  EXPECT_EQ(count_in(received()), 2);
}

// Ordinary leaving clears NEW before writing. Resynchronising stays in the same folder, so a
// message not yet looked at must still be NEW after the file is rewritten and read again.
TEST_F(LeaveFolder, ResynchronisingKeepsNewMessagesNewAndReadsTheFolderAgain) {
  const std::string& inbox = reader_paths.incoming_mailbox;
  orv_test::write_file(inbox, simple_folder({"one", "two", "three"}));
  newmbox(inbox, false);
  ASSERT_EQ(folder_state.message_count, 3);
  mark_deleted(3);
  answers() = {'y'};
  EXPECT_EQ(resynchronise(), 1);
  EXPECT_EQ(asked().size(), 1u);  // only the deletion: nothing is moved while resynchronising
  ASSERT_EQ(folder_state.message_count, 2);
  EXPECT_TRUE(folder_state.message(1)->status & NEW);
  EXPECT_FALSE(std::filesystem::exists(received()));
}

// With no change to lose, the program ends without the "Abandon" question. No key is queued, so a
// question would have nothing to answer it.
TEST_F(LeaveFolder, ExitWithoutChangesEndsAtOnceWhenNothingChanged) {
  open_folder("folder", simple_folder({"one"}));
  try {
    exit_without_changes();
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
  // This question takes its reply from the terminal's keys and shows up in terminal.output, not in
  // answers() and asked(). After 'n' the deletion mark is still set, so the second call asks
  // again.
  terminal.type("n");
  EXPECT_EQ(exit_without_changes(), -1);
  EXPECT_NE(terminal.output.find("Abandon change to mailbox? (y/n) "), std::string::npos);
  terminal.type("y");
  EXPECT_THROW(exit_without_changes(), ProgramEnded);
  EXPECT_EQ(orv_test::read_file(path), original);
}

TEST_F(LeaveFolder, ChangeFolderLeavesAndOpensTheOther) {
  std::string path = open_folder("folders/first", simple_folder({"one", "two"}));
  std::string other = options.maildir.expanded + "/second";
  orv_test::write_file(other, simple_folder({"a", "b", "c"}));
  mark_deleted(1);
  answers() = {'y'};
  std::vector<std::string> errors;
  // Records error_text before each key is read, because the message about the missing folder may
  // be gone by the time change_folder returns. The failed name leads to a new prompt, where
  // "=second" is taken.
  terminal.before_key = [&] { errors.push_back(error_text); };
  terminal.type("=missing\n=second\n");
  EXPECT_EQ(change_folder(), 1);
  EXPECT_NE(std::find(errors.begin(), errors.end(),
                      "Can't open folder '" + options.maildir.expanded + "\\missing' for reading!"),
            errors.end());
  EXPECT_EQ(folder_state.message_count, 3);
  EXPECT_EQ(count_in(path), 1);
}

// The name is compared after "=" has been expanded to the mail directory, since "=first" as typed
// differs from the path that was opened.
TEST_F(LeaveFolder, ChangeFolderToTheOpenFolderIsRefused) {
  open_folder("folders/first", simple_folder({"one"}));
  terminal.type("=first\n");
  change_folder();
  EXPECT_EQ(error_text, "Already reading that folder!");
}

}  // namespace
}  // namespace orv
