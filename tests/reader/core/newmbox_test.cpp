/*
 * Reads mail folders from disk and checks the index that newmbox builds in reader.folder: count,
 * current message, status, offsets and sizes. An ordinary folder is read in place, while the
 * incoming mailbox is first copied, under its lock, to a private file with CR LF line ends that
 * the reader then works on. With true as the last argument, newmbox keeps the index and scans what
 * was added at the end, unless the folder changed in some other way. The other tests cover files
 * that are refused, the life of the private copy, and the progress shown while reading.
 */
#include "reader/core/newmbox.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "common/meter.h"
#include "platform/fs/mailbox_lock.h"
#include "reader/screen/text_screen.h"
#include "tests/reader/core/folder_fixture.h"
#include "tests/reader/recording_port.h"

namespace orv {
namespace {

// What must be equal for two folders that differ only in their line ends. Offsets are left out,
// because the CR in each line moves them. The defaulted comparison takes in each field, so a new
// one is compared without further work.
struct Summary {
  std::string from, subject, dayname, month, day, year, time;
  int lines;
  int64_t time_sent;
  bool operator==(const Summary&) const = default;
};

// The texts are copied into strings of their own, so the list stays good after the folder is
// reset. Messages are numbered from 1.
std::vector<Summary> summarise(const FolderState& folder) {
  std::vector<Summary> out;
  for (int i = 1; i <= folder.message_count; ++i) {
    const MessageHeader& m = *folder.message(i);
    out.push_back({std::string(m.from()), std::string(m.subject()), std::string(m.dayname()),
                   std::string(m.month()), std::string(m.day()), std::string(m.year()),
                   std::string(m.time()), m.lines, m.time_sent});
  }
  return out;
}

// The first line of message n as read back from the file the reader works on.
std::string line_at_offset(const FolderState& folder, int n) {
  // This moves the position of the file the reader itself uses, so it belongs after a scan, not
  // between its steps.
  auto& file = *folder.mail_file;
  file.seek(folder.message(n)->offset, SEEK_SET);
  std::string line;
  file.gets(line, 600);
  return line;
}

using CorpusFolder = FolderFixture;

TEST_F(CorpusFolder, LfAndCrLfTwinsGiveTheSameIndex) {
  ORV_REQUIRE_CORPUS();
  std::string dir_ = orv_test::corpus_dir() + "/mbox/";
  newmbox(reader, dir_ + "list-archive.mbox", false);
  ASSERT_EQ(reader.folder.message_count, 45);
  EXPECT_EQ(reader.folder.folder_type, ORDINARY_FOLDER);
  auto lf = summarise(reader.folder);
  reset_folder();
  newmbox(reader, dir_ + "list-archive-crlf.mbox", false);
  ASSERT_EQ(reader.folder.message_count, 45);
  auto crlf = summarise(reader.folder);
  for (size_t i = 0; i < lf.size(); ++i) EXPECT_EQ(lf[i], crlf[i]) << "message " << i + 1;

  // Spot checks against the folder's text.
  EXPECT_EQ(lf[0].from, "William Park");
  EXPECT_EQ(lf[0].subject, "Re: File Conversion From HTML to PS and TIFF");
  EXPECT_EQ(lf[0].month, "Feb");
  EXPECT_EQ(lf[0].day, "9");
  EXPECT_EQ(lf[0].year, "00");
  // The time shown stays in the sender's zone, 15:44 as "3:44 pm", while time_sent is in UTC and
  // so has the five hours of -0500 added: 20:44:05.
  EXPECT_EQ(lf[0].time, "3:44 pm");
  EXPECT_EQ(lf[0].lines, 70);
  EXPECT_EQ(lf[1].lines, 98);
  EXPECT_EQ(lf[44].lines, 57);
  // Wed, 9 Feb 2000 15:44:05 -0500
  EXPECT_EQ(lf[0].time_sent, 950129045);
  // The counts include the separator and header lines, which is why they add up to the length of
  // the whole file.
  int total = 0;
  for (const auto& s : lf) total += s.lines;
  EXPECT_EQ(total, 3348);  // every line of the file belongs to a message
  // Status: RO everywhere: nothing new or unread.
  for (int i = 1; i <= 45; ++i)
    EXPECT_EQ(reader.folder.message(i)->status & (NEW | UNREAD), 0) << i;
}

TEST_F(CorpusFolder, OffsetsPointAtTheSeparatorLines) {
  ORV_REQUIRE_CORPUS();
  newmbox(reader, orv_test::corpus_dir() + "/mbox/list-archive-crlf.mbox", false);
  ASSERT_EQ(reader.folder.message_count, 45);
  for (int n = 1; n <= 45; ++n)
    EXPECT_EQ(line_at_offset(reader.folder, n).substr(0, 5), "From ") << n;
  // An ordinary folder is not copied, so offsets and size are those of the CR LF file on disk.
  // Offsets that left out the carriage returns would fall one byte further behind with each line
  // and miss the separators.
  EXPECT_EQ(reader.folder.mailfile_size, 138582);
}

TEST_F(CorpusFolder, IncomingMailboxIsReadThroughATextModePrivateCopy) {
  ORV_REQUIRE_CORPUS();
  std::string bytes = orv_test::read_file(orv_test::corpus_dir() + "/mbox/list-archive.mbox");
  write_folder("incoming", bytes);
  newmbox(reader, reader.paths.incoming_mailbox, false);
  ASSERT_EQ(reader.folder.message_count, 45);
  EXPECT_EQ(reader.folder.folder_type, INCOMING_MAILBOX);
  // Shown in DOS form: "\tmp\orv-test-...\tmp\mbincoming".
  EXPECT_TRUE(
      reader.folder.temp_file_name.ends_with("\\tmp\\mbincoming." + std::to_string(getpid())))
      << reader.folder.temp_file_name;
  // The size is that of the mailbox, not of the copy, which is longer by one byte for each line
  // feed. The next scan for new mail compares against the mailbox, so the two must not be mixed
  // up.
  EXPECT_EQ(reader.folder.mailfile_size, int64_t(bytes.size()));
  // The copy is a text file: every line feed is CR LF on disk.
  std::string copy =
      orv_test::read_file(dir.path() + "/tmp/mbincoming." + std::to_string(getpid()));
  std::string expected;
  for (char c : bytes) expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(copy, expected);
  for (int n = 1; n <= 45; ++n)
    EXPECT_EQ(line_at_offset(reader.folder, n).substr(0, 5), "From ") << n;
  // Incoming mail is new unless its Status: says otherwise; here it was all read.
  EXPECT_EQ(reader.folder.message(1)->status, VISIBLE);
}

using Newmbox = FolderFixture;

// A missing file is treated like an empty one: the count is 0, and current is 0 as well, which is
// no valid message number.
TEST_F(Newmbox, EmptyOrMissingFolderGivesNoMessagesAndNoError) {
  std::string empty = write_folder("empty", "");
  newmbox(reader, empty, false);
  EXPECT_EQ(reader.folder.message_count, 0);
  EXPECT_EQ(reader.folder.current, 0);
  newmbox(reader, dir.file("missing"), false);
  EXPECT_EQ(reader.folder.message_count, 0);
  EXPECT_EQ(reader.folder.mailfile_size, 0);
}

TEST_F(Newmbox, FileThatIsNotAFolderIsRefusedAndThePreviousFolderReadAgain) {
  std::string good = write_folder("good", "From joe Mon Jan  4 10:00:00 1993\nSubject: hi\n\nx\n");
  // The first line decides: a proper separator on the second line does not make this a folder.
  std::string bad = write_folder("bad", "Dear diary,\nFrom joe Mon Jan  4 10:00:00 1993\n");
  newmbox(reader, good, false);
  ASSERT_EQ(reader.folder.message_count, 1);
  newmbox(reader, bad, false);
  EXPECT_EQ(reader.folder.folder_name, good);
  EXPECT_EQ(reader.folder.message_count, 1);
  EXPECT_EQ(reader.folder.message(1)->subject(), "hi");
}

TEST_F(Newmbox, AFileThatIsNoFolderIsNamedInTheErrorText) {
  // The error text is what the folder box lists: at start-up the terminal window that shows
  // the question is not in view.
  std::string good = write_folder("good", "From joe Mon Jan  4 10:00:00 1993\nSubject: hi\n\nx\n");
  // It begins with "From " but has no sender and date after it, so the word alone must not pass
  // for a separator.
  std::string bad = write_folder("bad", "From - my notes\nmilk, eggs\n");
  // Without an earlier folder the reader is left with no messages. With one, that folder is read
  // again, and this second read must not wipe out the error text about the refused file.
  for (const std::string& before : {std::string(), good}) {
    SCOPED_TRACE(before.empty() ? "first folder" : "after a folder");
    reset_folder();
    if (!before.empty()) newmbox(reader, before, false);
    newmbox(reader, bad, false);
    EXPECT_EQ(reader.screen.error_text, bad + " is not in mail folder format. I can't read it!!");
    EXPECT_EQ(reader.folder.message_count, before.empty() ? 0 : 1);
  }
}

// Another reader that rewrote the folder: what the scan started at the old end would read is
// no new mail, so the folder is read again from its start, and the user is told.
TEST_F(Newmbox, AFolderChangedOtherThanAtItsEndIsReadAgainFromTheStart) {
  const std::string one = "From a Mon Jan  4 10:00:00 1993\nSubject: one\n\nbody of one\n";
  const std::string two = "From b Mon Jan  4 11:00:00 1993\nSubject: two\n\nbody of two\n";
  const std::string three = "From c Mon Jan  4 12:00:00 1993\nSubject: three\n\nthree\n";
  // The first two texts are 58 bytes each. The "shrunk" row leaves 58 of 116 bytes, and the last
  // row keeps all 116 but changes some, so a comparison of sizes alone would miss it.
  struct Row {
    const char* name;
    std::string now;
    bool changed;
    int count;
  };
  const Row rows[] = {
      {"grown at its end", one + two + three, false, 3},
      {"shrunk", two, true, 1},
      {"rewritten, then grown", "\x01\x01\nSubject: two\n\nbody of two\n\x01\x01\n" + three, true,
       2},
      {"the same size, other bytes",
       one + "From b Mon Jan  4 11:00:00 1993\nSubject: owt\n\nbody of two\n", true, 2},
  };
  // Both kinds are tried because the ordinary folder is read in place and the incoming mailbox by
  // way of its copy.
  for (bool incoming : {false, true}) {
    for (const Row& r : rows) {
      SCOPED_TRACE(std::string(r.name) + (incoming ? ", the incoming mailbox" : ""));
      reset_folder();
      std::string path = incoming ? reader.paths.incoming_mailbox : dir.file("folder");
      orv_test::write_file(path, one + two);
      newmbox(reader, path, false);
      ASSERT_EQ(reader.folder.message_count, 2);
      reader.folder.message(1)->status |= DELETED;
      orv_test::write_file(path, r.now);
      newmbox(reader, path, true);
      EXPECT_EQ(reader.folder.message_count, r.count);
      // A full scan forgets the marks; an add-new scan keeps them.
      EXPECT_EQ((reader.folder.message(1)->status & DELETED) != 0, !r.changed);
      EXPECT_EQ(reader.screen.error_text.find(
                    "was changed by another program; reading it again.") != std::string::npos,
                r.changed)
          << reader.screen.error_text;
      // Whichever way the scan went, the size kept is that of the file as it is now, since the
      // next add-new scan starts from there.
      EXPECT_EQ(reader.folder.mailfile_size, int64_t(r.now.size()));
    }
  }
}

// "Status: RO" leaves no mark, "O" means unread but no longer new, and a message without the line
// is both new and unread. The current message is the first new one, so the unread message 2 is
// passed over for message 3.
TEST_F(Newmbox, IncomingMailIsNewAndTheFirstNewMessageIsCurrent) {
  write_folder("incoming",
               "From a Mon Jan  4 10:00:00 1993\nStatus: RO\n\none\n"
               "From b Mon Jan  4 11:00:00 1993\nStatus: O\n\ntwo\n"
               "From c Mon Jan  4 12:00:00 1993\n\nthree\n");
  newmbox(reader, reader.paths.incoming_mailbox, false);
  ASSERT_EQ(reader.folder.message_count, 3);
  EXPECT_EQ(reader.folder.message(1)->status, VISIBLE);
  EXPECT_EQ(reader.folder.message(2)->status, VISIBLE | UNREAD);
  EXPECT_EQ(reader.folder.message(3)->status, VISIBLE | NEW | UNREAD);
  EXPECT_EQ(reader.folder.current, 3);
  EXPECT_EQ(reader.folder.message(2)->mailx_status(), "O");
}

// The index grows by 25 slots, and only when a message needs one: 25 messages still fit in the
// first 25. Message n sits in slot n - 1, so 26 messages fill slots 0 to 25 and slot 26 is the
// first free one.
TEST_F(Newmbox, TwentySixMessagesGrowTheIndexToFiftySlots) {
  std::string text;
  for (int i = 0; i < 25; ++i) text += "From a Mon Jan  4 10:00:00 1993\n\nbody\n";
  std::string path = write_folder("f", text);
  newmbox(reader, path, false);
  EXPECT_EQ(reader.folder.message_count, 25);
  EXPECT_EQ(reader.folder.max_headers, 25);
  text += "From a Mon Jan  4 10:00:00 1993\n\nbody\n";
  write_folder("f", text);
  newmbox(reader, path, false);
  EXPECT_EQ(reader.folder.message_count, 26);
  EXPECT_EQ(reader.folder.max_headers, 50);
  EXPECT_EQ(reader.folder.headers.size(), 50u);
  EXPECT_EQ(reader.folder.headers[26], nullptr);  // new slots start empty
}

TEST_F(Newmbox, AddNewScanReadsOnlyWhatWasAppendedToTheIncomingMailbox) {
  std::string first = "From a Mon Jan  4 10:00:00 1993\nSubject: one\n\nbody\n";
  write_folder("incoming", first);
  newmbox(reader, reader.paths.incoming_mailbox, false);
  ASSERT_EQ(reader.folder.message_count, 1);
  reader.folder.message(1)->status |= DELETED;  // index state that a rescan would lose
  std::string second = "From b Tue Jan  5 10:00:00 1993\nSubject: two\n\nbody\nmore\n";
  write_folder("incoming", first + second);
  newmbox(reader, reader.paths.incoming_mailbox, true);
  ASSERT_EQ(reader.folder.message_count, 2);
  EXPECT_TRUE(reader.folder.message(1)->status & DELETED);
  // Separator, subject, blank line and body make four. The lines added later must be counted for
  // the second message and not run on into this one.
  EXPECT_EQ(reader.folder.message(1)->lines, 4);
  EXPECT_EQ(reader.folder.message(2)->subject(), "two");
  EXPECT_EQ(reader.folder.message(2)->lines, 5);
  EXPECT_EQ(reader.folder.mailfile_size, int64_t(first.size() + second.size()));
  // The offset points into the private copy, so the new mail must have been appended there too,
  // with its offset counted after the longer CR LF lines.
  EXPECT_EQ(line_at_offset(reader.folder, 2), "From b Tue Jan  5 10:00:00 1993\n");
  EXPECT_EQ(reader.folder.current, 1);  // an add-new scan keeps the current message
}

TEST_F(Newmbox, CopyWaitsForAnAppendHoldingTheMailboxLock) {
  std::string first = "From a Mon Jan  4 10:00:00 1993\n\none\n";
  write_folder("incoming", first);
  platform::MailboxLock writer;
  // The lock is taken before newmbox starts, and the thread adds the second message 300
  // milliseconds later, before it lets go. A copy made without waiting would hold one message
  // instead of two.
  ASSERT_TRUE(writer.acquire(reader.paths.incoming_mailbox));
  std::thread appender([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    write_folder("incoming", first + "From b Mon Jan  4 11:00:00 1993\n\ntwo\n");
    writer.release();
  });
  newmbox(reader, reader.paths.incoming_mailbox, false);
  // The thread uses the lock and strings of this function, so it has to end before they do.
  appender.join();
  EXPECT_EQ(reader.folder.message_count, 2);
}

// A CR LF in the mailbox must not become CR CR LF in the copy, and the last line, which has no
// line end, is given one. Each of these would otherwise shift offsets or line counts.
TEST_F(Newmbox, CrLfAndLongLinesInTheIncomingMailboxCopyAsTextLines) {
  std::string long_line(1200, 'y');
  write_folder("incoming", "From a Mon Jan  4 10:00:00 1993\r\nSubject: s\r\n\r\nbody\r\n" +
                               long_line + "\r\nFrom b Mon Jan  4 11:00:00 1993\r\n\r\nlast");
  newmbox(reader, reader.paths.incoming_mailbox, false);
  ASSERT_EQ(reader.folder.message_count, 2);
  EXPECT_EQ(orv_test::read_file(dir.path() + "/tmp/mbincoming." + std::to_string(getpid())),
            "From a Mon Jan  4 10:00:00 1993\r\nSubject: s\r\n\r\nbody\r\n" + long_line +
                "\r\nFrom b Mon Jan  4 11:00:00 1993\r\n\r\nlast\r\n");
  EXPECT_EQ(reader.folder.message(1)->lines, 7);  // the long line counts as three
  // The reader gets the line with a plain line feed: the CR stored in the copy is dropped again on
  // reading.
  EXPECT_EQ(line_at_offset(reader.folder, 2), "From b Mon Jan  4 11:00:00 1993\n");
  EXPECT_EQ(reader.folder.message(2)->lines, 3);
}

TEST_F(Newmbox, LargeCrLfMailboxCopiesLikeItsLfTwin) {
  // Lines of every length around the 64-byte blocks, so carriage returns fall on their edges.
  std::string lf;
  for (int m = 0; m < 20; ++m) {
    lf += "From a Mon Jan  4 10:00:00 1993\nSubject: m" + std::to_string(m) + "\n\n";
    // Lengths 0 to 69 put line ends before, on and after byte 64 of a block. With separator,
    // subject and blank line, the 70 body lines make the 73 lines expected of each message.
    for (int l = 0; l < 70; ++l) lf += std::string(size_t(l), char('a' + l % 26)) + "\n";
  }
  std::string crlf;
  for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  write_folder("incoming", crlf);
  newmbox(reader, reader.paths.incoming_mailbox, false);
  ASSERT_EQ(reader.folder.message_count, 20);
  EXPECT_EQ(orv_test::read_file(dir.path() + "/tmp/mbincoming." + std::to_string(getpid())), crlf);
  for (int n = 1; n <= 20; ++n) {
    EXPECT_EQ(line_at_offset(reader.folder, n), "From a Mon Jan  4 10:00:00 1993\n") << n;
    EXPECT_EQ(reader.folder.message(n)->lines, 73) << n;
  }
  // The same mail with plain line feeds must give the same copy, byte for byte.
  reset_folder();
  write_folder("incoming", lf);
  newmbox(reader, reader.paths.incoming_mailbox, false);
  EXPECT_EQ(orv_test::read_file(dir.path() + "/tmp/mbincoming." + std::to_string(getpid())), crlf);
}

TEST_F(Newmbox, PrivateCopyIsMadeAfreshForTheUserOnly) {
  write_folder("incoming", "From a Mon Jan  4 10:00:00 1993\n\none\n");
  std::string copy = dir.path() + "/tmp/mbincoming." + std::to_string(getpid());
  // Something left under the copy's name, here a link to another file, is not written through.
  std::string victim = write_folder("victim", "keep me\n");
  std::filesystem::create_symlink(victim, copy);
  newmbox(reader, reader.paths.incoming_mailbox, false);
  EXPECT_EQ(reader.folder.message_count, 1);
  EXPECT_EQ(orv_test::read_file(victim), "keep me\n");
  // This has to be known before the permissions are read, because status follows a link and would
  // report on the file behind it.
  EXPECT_FALSE(std::filesystem::is_symlink(copy));
  auto perms = std::filesystem::status(copy).permissions();
  EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
            std::filesystem::perms::none);
}

// An ordinary folder has no private copy, so changing to one must delete the old file and also
// clear its name; a name left behind would point to a file that is gone.
TEST_F(Newmbox, LeavingTheIncomingMailboxRemovesItsPrivateCopy) {
  write_folder("incoming", "From a Mon Jan  4 10:00:00 1993\n\none\n");
  std::string other = write_folder("other", "From a Mon Jan  4 10:00:00 1993\n\none\n");
  newmbox(reader, reader.paths.incoming_mailbox, false);
  std::string copy = dir.path() + "/tmp/mbincoming." + std::to_string(getpid());
  EXPECT_TRUE(std::filesystem::exists(copy));
  newmbox(reader, other, false);
  EXPECT_FALSE(std::filesystem::exists(copy));
  EXPECT_EQ(reader.folder.temp_file_name, "");
}

// Writes the calls it gets into one string, so a test can check their order as well as their
// content.
class MeterLog : public MeterWindow {
 public:
  void open(std::string_view title) override { log += "open " + std::string(title) + ";"; }
  void update(const MeterView& v) override { log += v.percent_text + ";"; }
  void close() override { log += "close;"; }
  std::string log;
};

TEST_F(Newmbox, ProgressLineAndMeterWhileReading) {
  RecordingPort port{reader.screen, PortOutput::screen_and_standard_output};
  MeterLog meter;
  // The meter window is a global pointer to a local object. It has to be set back to null before
  // the test returns, or later scans would call an object that no longer exists.
  set_meter_window(&meter);
  std::string path = write_folder("f",
                                  "From a Mon Jan  4 10:00:00 1993\n\nx\n"
                                  "From b Mon Jan  4 10:00:00 1993\n\nx\n");
  newmbox(reader, path, false);
  std::string first = port.take();
  // Row lines-2, then the count rewritten at column 17 (four cells back from the text's end).
  EXPECT_NE(first.find("\033[24;1H\033[KReading message: 0   \b\b\b\b1"), std::string::npos)
      << first;
  EXPECT_TRUE(first.ends_with("2")) << first;
  // These 27 characters are the title and the first two updates. The updates that follow are left
  // open, apart from the close at the end.
  EXPECT_EQ(meter.log.substr(0, 27), "open Reading Messages;0%;0%");
  EXPECT_TRUE(meter.log.ends_with("close;"));
  EXPECT_FALSE(meter_view().open);
  meter.log.clear();
  newmbox(reader, path, false);  // a later scan names the folder on the bottom row
  std::string later = port.take();
  EXPECT_NE(later.find("Reading in " + path + ", message: 0   "), std::string::npos);
  set_meter_window(nullptr);
}

TEST_F(Newmbox, NotAFolderIsReportedAndWaitsForAKey) {
  RecordingPort port{reader.screen, PortOutput::screen_and_standard_output};
  // The return is queued beforehand to answer the prompt, and the count of keys read shows that
  // the prompt took exactly one.
  port.type("\r");
  std::string bad = write_folder("bad", "Dear diary,\n");
  newmbox(reader, bad, false);
  std::string out = port.take();
  EXPECT_NE(out.find(bad + " is not in mail folder format. I can't read it!!"), std::string::npos);
  EXPECT_NE(out.find("Press return to continue: "), std::string::npos);
  EXPECT_EQ(port.keys_read, 1);
  EXPECT_EQ(reader.folder.message_count, 0);
}

// Each running reader has a copy of its own (named by its process), so that two readers of
// one mailbox never share one.
TEST(PrivateCopyName, CommonMailboxNamesUseTheUserName) {
  Reader reader;
  reader.paths.user_name = "joe";
  reader.options.tmpdir.expanded = "c:\\orv\\tmp\\";
  // The name is "mb", the last part of the mailbox path and the process number. Both kinds of
  // slash end a directory, so "c:\INBOX\inbox" counts as "inbox". For mbox, .inbox and inbox the
  // user name takes the place of the last part, while "work" is kept.
  std::string own = "." + std::to_string(getpid());
  EXPECT_EQ(private_copy_name(reader, "c:\\mail\\work"), "c:\\orv\\tmp\\mbwork" + own);
  EXPECT_EQ(private_copy_name(reader, "/var/mail/mbox"), "c:\\orv\\tmp\\mbjoe" + own);
  EXPECT_EQ(private_copy_name(reader, "/home/joe/.inbox"), "c:\\orv\\tmp\\mbjoe" + own);
  EXPECT_EQ(private_copy_name(reader, "c:\\INBOX\\inbox"), "c:\\orv\\tmp\\mbjoe" + own);
}

}  // namespace
}  // namespace orv
