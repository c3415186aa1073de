/*
 * Writes folders into a test directory, copies messages out of them and compares the output byte
 * for byte. The copier is driven three ways: copy_message takes the message that
 * reader.folder.current points at, copy_message_record takes a record and the folder's stream, and
 * FolderCopy gathers many copies and writes them out by finish(). Rows of tables set the flags and
 * arguments, and the record is altered after the folder is open and before the copy starts. The
 * stream-based copy, once pinned down by fixed expectations, then serves as the reference for
 * FolderCopy. Output files are read back after their stream is closed, since it buffers.
 */
#include "reader/ops/copy_message.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "reader/core/reader.h"
#include "tests/reader/ops/ops_fixture.h"

namespace orv {
namespace {

// One row of the table: a message, the arguments of the copy, and the bytes that must come out.
// The expected text has no separator line, because the copier leaves out the message's own.
struct CopyCase {
  const char* name;
  std::string message;  // one message, separator line included
  uint16_t status;      // flags given to the record before copying
  const char* prefix;
  bool remove_header, remote, update_status;
  std::string expected;
};

// The two blanks before the 4 are part of the date's fixed-width form. The tables that use this
// string are built inside functions, so it is initialised by the time they read it.
const std::string from_line = "From joe@example.com Mon Jan  4 10:00:00 1993\n";

// With the update on, the flags alone choose the Status line: 0 gives "Status: OR", UNREAD gives
// "Status: O", and NEW with UNREAD gives none. An old Status line is dropped with the update on or
// off, together with its continuation lines.
std::vector<CopyCase> copy_cases() {
  // Both lengths are used in a row with an "end" line after them, so a copier that lost its place
  // within the long line would also get the bytes after it wrong.
  std::string long300(300, 'x');
  std::string long600(600, 'y');
  return {
      {"read message gets Status OR, old Status dropped",
       from_line + "From: joe\nStatus: RO\nSubject: hi\n\nbody\n", 0, "", false, false, true,
       "From: joe\nSubject: hi\nStatus: OR\n\nbody\n"},
      {"old unread message gets Status O", from_line + "Subject: hi\n\nbody\n", UNREAD, "", false,
       false, true, "Subject: hi\nStatus: O\n\nbody\n"},
      {"new message gets no Status line", from_line + "Subject: hi\nStatus: O\n\nbody\n",
       NEW | UNREAD, "", false, false, true, "Subject: hi\n\nbody\n"},
      {"header running into the body gets an empty line after Status",
       from_line + "Subject: hi\nthis is body\nmore\n", 0, "", false, false, true,
       "Subject: hi\nStatus: OR\n\nthis is body\nmore\n"},
      {"without status update nothing is inserted", from_line + "Subject: hi\nthis is body\n", 0,
       "", false, false, false, "Subject: hi\nthis is body\n"},
      {"old Status with continuation is dropped even without update",
       from_line + "Status: RO\n  continued\nSubject: hi\n\nb\n", 0, "", false, false, false,
       "Subject: hi\n\nb\n"},
      {"prefix before every line, not before the inserted one", from_line + "Subject: hi\nbody\n",
       0, "> ", false, false, true, "> Subject: hi\n> Status: OR\n\n> body\n"},
      {"header removed with its continuations", from_line + "Subject: hi\n  more\nTo: x\n\nbody\n",
       0, "", true, false, false, "\nbody\n"},
      {"remote copy drops Sender lines", from_line + "Sender: s\n  cont\nSubject: hi\n\nbody\n", 0,
       "", false, true, false, "Subject: hi\n\nbody\n"},
      {"CR LF lines come out as LF",
       "From joe Mon Jan  4 10:00:00 1993\r\nSubject: hi\r\n\r\nb\r\n", 0, "", false, false, false,
       "Subject: hi\n\nb\n"},
      {"a line of 300 characters stays whole", from_line + "Subject: hi\n\n" + long300 + "\nend\n",
       0, "", false, false, false, "Subject: hi\n\n" + long300 + "\nend\n"},
      {"a line of 600 characters stays whole, the rest follows",
       from_line + "Subject: hi\n\n" + long600 + "\nend\n", 0, "", false, false, false,
       "Subject: hi\n\n" + long600 + "\nend\n"},
      {"a long line gets the prefix once", from_line + "Subject: hi\n\n" + long600 + "\n", 0, "> ",
       false, false, false, "> Subject: hi\n> \n> " + long600 + "\n"},
      {"a long header line left out goes whole",
       from_line + "Status: " + long600 + "\nSubject: hi\n\nb\n", 0, "", false, false, false,
       "Subject: hi\n\nb\n"},
      {"a Ctrl-Z is data",
       from_line + "Subject: hi\n\nbefore\x1a"
                   "after\nmore\n",
       0, "", false, false, false,
       "Subject: hi\n\nbefore\x1a"
       "after\nmore\n"},
      {"body lines beginning From are kept",
       from_line + "Subject: hi\n\nFrom my point of view\nFrom \n" + std::string(520, 'F') + "\n",
       0, "", false, false, false,
       "Subject: hi\n\nFrom my point of view\nFrom \n" + std::string(520, 'F') + "\n"},
  };
}

using CopyMessage = OpsFixture;

TEST_F(CopyMessage, WritesTheExpectedBytes) {
  for (const auto& c : copy_cases()) {
    SCOPED_TRACE(c.name);
    // A second message follows the one under test, so the copy has to stop at the end of the
    // record and not at the end of the file. No row expects any of "next".
    std::string path =
        open_folder("folder", c.message + from_line + "Subject: next\n\nnext body\n");
    // message(1) is dereferenced next, so a folder that was read as empty has to end the test
    // here.
    ASSERT_GE(reader.folder.message_count, 1);
    MessageHeader& m = *reader.folder.message(1);
    // Replaces the flags found when the folder was read, so that the row decides and not the
    // Status line in its text. The third row holds "Status: O" but is set to NEW and UNREAD, and
    // comes out with no Status line.
    m.status = c.status;
    std::string out_path = dir.file("out");
    {
      // Binary mode keeps the copier's LF as it is; a text stream could turn it into CR LF and
      // spoil the comparison.
      auto out = platform::DosFile::open(out_path, "wb");
      ASSERT_TRUE(out);
      // copy_message has no parameter for the message number; it works on the folder's current
      // message.
      reader.folder.current = 1;
      copy_message(reader, c.prefix, *out, c.remove_header, c.remote, c.update_status);
      ASSERT_TRUE(out->close());
    }
    EXPECT_EQ(orv_test::read_file(out_path), c.expected);
    reset_folder();
  }
}

// A body long enough that its plain lines are copied many at a time, with every kind of line
// in it, again and again at shifting positions: each line as the rule for one line says.
struct LongBody {
  // The same lines as they lie in the folder, with their own mixed line ends.
  std::string raw;
  std::vector<std::string> copied;  // the lines of the copy, without line ends

  // Stored text and expectation grow in one step, so the two can't drift apart. `as` is taken by
  // value, which lets its strings be moved into the list.
  void add(const std::string& line, const std::string& end, std::vector<std::string> as) {
    raw += line + end;
    for (auto& a : as) copied.push_back(std::move(a));
  }
};

// Sixty rounds of twelve lines and one last line. The four longest lines alone take 2145 bytes a
// round, so the body passes 128,000 bytes and reaches well beyond a small buffer.
LongBody long_body() {
  LongBody b;
  for (int i = 0; i < 60; ++i) {
    std::string n = std::to_string(i);
    b.add("plain line " + n, "\n", {"plain line " + n});
    b.add("line ending CR LF " + n, "\r\n", {"line ending CR LF " + n});
    // Both carriage returns count as part of the line end and go, while the one in the middle of
    // the last line of the round stays.
    b.add("two carriage returns " + n, "\r\r\n", {"two carriage returns " + n});
    b.add("", "\n", {""});
    b.add("From the body " + n, "\n", {"From the body " + n});
    b.add("-- a dash first " + n, "\n", {"-- a dash first " + n});
    // Shares only its first letter with "From ", so a test of that letter alone must not change
    // how the line is copied.
    b.add("Fine, not a separator " + n, "\n", {"Fine, not a separator " + n});
    // With their line ends, this line and the next two take 512, 513 and 514 bytes, so they fall
    // just at and just past a 512-byte limit.
    b.add(std::string(511, 'x'), "\n", {std::string(511, 'x')});
    b.add(std::string(511, 'y'), "\r\n", {std::string(511, 'y')});
    b.add(std::string(512, 'w'), "\r\n", {std::string(512, 'w')});
    b.add("From " + std::string(600, 'u'), "\n", {"From " + std::string(600, 'u')});
    // The run of 'v' grows from 0 to 59 characters, which moves the inner carriage return and
    // everything after it to new positions in each round.
    b.add(std::string(size_t(i), 'v') + "\ra carriage return inside", "\n",
          {std::string(size_t(i), 'v') + "\ra carriage return inside"});
  }
  // The literal is split after \x1a because a hex escape takes in as many hex digits as follow,
  // and the 'a' of "after" is one.
  b.add("the end",
        "\x1a"
        "after the end\n",
        {"the end\x1a"
         "after the end"});
  return b;
}

// One record is copied four times from the same open file, so each copy has to find the start of
// the message by itself instead of reading on from where the last one stopped.
TEST_F(CopyMessage, LongBodiesAreCopiedLineForLine) {
  LongBody body = long_body();
  open_folder("folder", from_line + "Subject: long\n\n" + body.raw);
  // Body lines such as "From the body 7" must not have been taken for separators; otherwise the
  // record would end at the first of them and most of the body would go untested.
  ASSERT_EQ(reader.folder.message_count, 1);
  struct Form {
    const char* prefix;
    const char* line_end;
  };
  for (Form form : {Form{"", "\n"}, Form{"", "\r\n"}, Form{"> ", "\n"}, Form{"> ", "\r\n"}}) {
    SCOPED_TRACE(std::string("prefix '") + form.prefix + "', line end of " +
                 std::to_string(std::strlen(form.line_end)));
    // The empty line after the header gets the prefix and the line end like any other line. With
    // "> " and LF this part is "> Subject: long\n> \n".
    std::string expected =
        std::string(form.prefix) + "Subject: long" + form.line_end + form.prefix + form.line_end;
    for (const auto& line : body.copied) expected += form.prefix + line + form.line_end;
    std::string out_path = dir.file("out");
    auto out = platform::DosFile::open(out_path, "wb");
    ASSERT_TRUE(out);
    EXPECT_EQ(copy_message_record(*reader.folder.message(1), *reader.folder.mail_file, form.prefix,
                                  *out, false, false, false, form.line_end),
              CopyResult::copied);
    ASSERT_TRUE(out->close());
    EXPECT_EQ(orv_test::read_file(out_path), expected);
  }
}

// The line count in the record ends the copy, even though more lines of the same message follow in
// the file.
TEST_F(CopyMessage, StopsAtTheLineCountAlsoAmongPlainBodyLines) {
  std::string body;
  for (int i = 0; i < 400; ++i) body += "body line " + std::to_string(i) + "\n";
  open_folder("folder", from_line + "Subject: count\n\n" + body);
  ASSERT_EQ(reader.folder.message_count, 1);
  // Of 400 body lines these keep the first, a run from the middle of the body, and all but the
  // last, where stopping one line late would show.
  for (int kept : {1, 150, 399}) {
    SCOPED_TRACE(kept);
    // A copy of the record, so the folder's own line count is still right for the next round.
    MessageHeader m = *reader.folder.message(1);
    // The separator is counted although it isn't written. For 150 kept lines the count is 153, and
    // 152 lines come out.
    m.lines = 3 + kept;  // separator, subject, empty line
    std::string expected = "Subject: count\n\n";
    for (int i = 0; i < kept; ++i) expected += "body line " + std::to_string(i) + "\n";
    std::string out_path = dir.file("out");
    auto out = platform::DosFile::open(out_path, "wb");
    ASSERT_TRUE(out);
    EXPECT_EQ(copy_message_record(m, *reader.folder.mail_file, "", *out, false, false, false),
              CopyResult::copied);
    ASSERT_TRUE(out->close());
    EXPECT_EQ(orv_test::read_file(out_path), expected);
  }
}

TEST_F(CopyMessage, ForwardKeepsTheHeaderLessItsDeliveryLines) {
  open_folder("folder", from_line +
                            "Received: by x\n  cont\nReturn-Path: <a@b>\n>From joe Mon Jan  4 "
                            "10:00:00 1993 remote from relay\nStatus: RO\n"
                            "Subject: hi\n\nbody\n");
  std::string out_path = dir.file("out");
  auto out = platform::DosFile::open(out_path, "wb");
  reader.folder.current = 1;
  // The last argument changes what remove_header does. By itself remove_header drops the whole
  // header, as in the table above; together they drop the delivery lines, with their
  // continuations, and the Status line, and keep Subject.
  copy_message(reader, "", *out, true, false, false, FromLines::as_is, true);
  out->close();
  EXPECT_EQ(orv_test::read_file(out_path), "Subject: hi\n\nbody\n");
}

TEST_F(CopyMessage, LeavesOutOnlyItsOwnSeparatorAndControlALines) {
  // Two messages read as one record: only the first separator is the copy's own.
  open_folder("folder",
              from_line + "Subject: a\n\none\n\x01\x01\n" + from_line + "Subject: b\n\ntwo\n");
  ASSERT_GE(reader.folder.message_count, 2);
  // The messages lie one after another in the file, so adding the later line counts to the first
  // record makes it run on to the end of the folder.
  for (int i = 2; i <= reader.folder.message_count; ++i)
    reader.folder.message(1)->lines += reader.folder.message(i)->lines;
  std::string out_path = dir.file("out");
  auto out = platform::DosFile::open(out_path, "wb");
  reader.folder.current = 1;
  copy_message(reader, "", *out, false, false, false);
  out->close();
  // The 0x01 line goes although it stands inside the joined record, while the second From_ line
  // comes out as ordinary text.
  EXPECT_EQ(orv_test::read_file(out_path),
            "Subject: a\n\none\n" + from_line + "Subject: b\n\ntwo\n");
}

// Quoting looks for "From " with its space at the start of a body line. "From my point of view"
// gets a '>', the bare "From" and the already quoted ">From quoted" don't, and the line of over
// 600 characters gets one and not one for each piece read.
TEST_F(CopyMessage, FromLinesAreQuotedOnlyWhenAskedFor) {
  // The 0x01 message's own separator is left out too; a header never begins "From ".
  const std::string body = "Subject: hi\n\nFrom my point of view\n>From quoted\nFrom " +
                           std::string(600, 'l') + "\nFrom\n";
  struct Row {
    const char* name;
    std::string folder;
    FromLines from_lines;
    std::string expected;
  };
  const Row rows[] = {
      {"as is", from_line + body, FromLines::as_is, body},
      {"quoted", from_line + body, FromLines::quoted,
       "Subject: hi\n\n>From my point of view\n>From quoted\n>From " + std::string(600, 'l') +
           "\nFrom\n"},
      {"quoted, 0x01 folder", "\x01\x01\n" + body + "\x01\x01\n", FromLines::quoted,
       "Subject: hi\n\n>From my point of view\n>From quoted\n>From " + std::string(600, 'l') +
           "\nFrom\n"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    open_folder("folder", r.folder);
    // A body line beginning with "From " that split the message here would leave the quoting with
    // nothing to do.
    ASSERT_EQ(reader.folder.message_count, 1);
    std::string out_path = dir.file("out");
    auto out = platform::DosFile::open(out_path, "wb");
    ASSERT_TRUE(out);
    EXPECT_EQ(copy_message_record(*reader.folder.message(1), *reader.folder.mail_file, "", *out,
                                  false, false, false, "\n", r.from_lines),
              CopyResult::copied);
    ASSERT_TRUE(out->close());
    EXPECT_EQ(orv_test::read_file(out_path), r.expected);
    reset_folder();
  }
}

// The stored lines end partly in CR LF and partly in LF, but a text stream gives them all the one
// line end that is set, the inserted Status line included.
TEST_F(CopyMessage, TextStreamsWriteTheLineEndOfTextFiles) {
  open_folder("folder", from_line + "Subject: hi\r\n\r\nbody\n");
  std::string out_path = dir.file("out");
  for (bool crlf : {false, true}) {
    // The setting takes no stream as argument, so it outlives this one and is put back after the
    // close.
    platform::set_text_crlf(crlf);
    auto out = platform::DosFile::open(out_path, "w");
    reader.folder.current = 1;
    copy_message(reader, "", *out, false, false, true);
    out->close();
    platform::set_text_crlf(false);
    EXPECT_EQ(orv_test::read_file(out_path), crlf ? "Subject: hi\r\nStatus: OR\r\n\r\nbody\r\n"
                                                  : "Subject: hi\nStatus: OR\n\nbody\n");
  }
}

TEST_F(CopyMessage, AFailedWriteEndsTheProgramThroughTheWriteFailureExit) {
  open_folder("folder", from_line + "Subject: hi\n\nbody\n");
  // On Linux this device opens like a file and refuses what is written to it as if the disk were
  // full.
  auto out = platform::DosFile::open("/dev/full", "wb");
  ASSERT_TRUE(out);
  reader.folder.current = 1;
  // The stream buffers, so the failure shows once the message is larger than its buffer.
  std::string big = from_line + "Subject: hi\n\n";
  // 3000 lines of 101 bytes make a body of 303,000 bytes, so buffered output has to be written out
  // during the copy.
  for (int i = 0; i < 3000; ++i) big += std::string(100, 'z') + "\n";
  reset_folder();
  open_folder("big", big);
  reader.folder.current = 1;
  try {
    copy_message(reader, "", *out, false, false, true);
    FAIL() << "copy_message returned after a failed write";
  } catch (const ProgramEnded& e) {
    // In the tests the end of the program arrives as an exception, which lets the test go on to
    // look at the exit code and the message.
    EXPECT_EQ(e.code, 1);
  }
  EXPECT_NE(terminal.output.find("Write in copy_message failed"), std::string::npos);
}

// FolderCopy against the message-by-message copy through the stream, which it stands in for
// when many messages go out at once: the same bytes for every kind of folder, every form of
// copy, and any choice and order of messages.
struct FolderKind {
  const char* name;
  std::string bytes;
  bool incoming;  // read through the private copy, a text stream
};

// Every kind holds at least two messages, which the test asserts, so a copy that runs past the end
// of its record has something wrong to pick up.
std::vector<FolderKind> folder_kinds() {
  std::string long_lines = from_line + "Subject: long\n\n" + std::string(300, 'x') + "\n" +
                           std::string(600, 'y') + "\r\n" + std::string(1100, 'z') + "\n" +
                           "end\n" + from_line + "Subject: next\n\nnext\n";
  return {
      {"From_ folder, LF", simple_folder({"one", "two", "three"}, "Status: RO\n"), false},
      {"0x01 folder, CR LF",
       "\x01\x01\r\nSubject: a\r\nStatus: O\r\n\r\nbody a\r\n\x01\x01\r\n"
       "\x01\x01\r\nSubject: b\r\n\r\nbody b\r\n\x01\x01\r\n",
       false},
      {"long lines", long_lines, false},
      {"header running into the body",
       from_line + "Subject: a\nno empty line\n" + from_line + "Subject: b\n\nb\n", false},
      {"body lines beginning From",
       from_line + "Subject: a\n\nFrom here\nFrom " + std::string(700, 'f') + "\n" + from_line +
           "Subject: b\n\nFrom there\n",
       false},
      {"Ctrl-Z in the last message",
       from_line + "Subject: a\n\na\n" + from_line +
           "Subject: b\n\nb\x1a"
           "gone\n",
       false},
      {"varied, several read-ahead blocks", varied_folder(1500, 7), false},
      {"varied, the incoming mailbox", varied_folder(300, 11), true},
  };
}

// One set of arguments, handed unchanged to both copiers.
struct CopyForm {
  const char* name;
  const char* dest_mode;
  const char* prefix;
  const char* line_end;
  bool remove_header, remote, update_status;
  FromLines from_lines;
};

// Between them the rows use each flag both ways, both line ends, an empty and a real prefix, and
// binary, text and append streams.
const CopyForm copy_forms[] = {
    {"the rewrite", "wb", "", "\r\n", false, false, true, FromLines::as_is},
    {"the received folder", "a", "", "\n", false, false, true, FromLines::quoted},
    {"quoted", "wb", "> ", "\n", false, false, false, FromLines::as_is},
    {"body only, remote", "w", "", "\n", true, true, false, FromLines::as_is},
};

// Which messages, in which order.
std::vector<int> choose(int count, int how) {
  // Of seven messages, 0 picks all in order, 1 picks 1, 3, 4, 6, 7 and so leaves gaps, and 2 picks
  // 7, 5, 3, 1.
  std::vector<int> picked;
  for (int i = 1; i <= count; ++i) {
    if (how == 0 || (how == 1 && i % 3 != 2)) picked.push_back(i);
  }
  // Going backwards, a message begins before the place where the last read ended, so data read
  // ahead for one is no straight continuation for the next.
  if (how == 2) {
    for (int i = count; i >= 1; i -= 2) picked.push_back(i);
  }
  return picked;
}

TEST_F(CopyMessage, FolderCopyWritesWhatTheMessageByMessageCopyWrites) {
  const std::string separator = "\x01\x01\n";
  for (const auto& kind : folder_kinds()) {
    std::string path = kind.incoming ? reader.paths.incoming_mailbox : dir.file("folder");
    orv_test::write_file(path, kind.bytes);
    newmbox(reader, path, false);
    ASSERT_GE(reader.folder.message_count, 2) << kind.name;
    for (int i = 1; i <= reader.folder.message_count; ++i) {
      // Messages 1, 2 and 3 become unread, new and read, and so on in turn. With the update on
      // they get "Status: O", no Status line and "Status: OR".
      reader.folder.message(i)->status = std::array<uint16_t, 3>{0, UNREAD, NEW | UNREAD}[i % 3];
    }
    for (const CopyForm& form : copy_forms) {
      for (int how : {0, 1, 2}) {
        SCOPED_TRACE(std::string(kind.name) + ", " + form.name + ", choice " + std::to_string(how));
        std::vector<int> picked = choose(reader.folder.message_count, how);
        std::string old_path = dir.file("old"), new_path = dir.file("new");
        // One of the forms opens its output for appending, so bytes left by the previous choice
        // would end up in this one.
        std::remove(old_path.c_str());
        std::remove(new_path.c_str());
        {
          auto out = platform::DosFile::open(old_path, form.dest_mode);
          ASSERT_TRUE(out);
          for (int i : picked) {
            out->puts(separator);
            EXPECT_EQ(copy_message_record(*reader.folder.message(i), *reader.folder.mail_file,
                                          form.prefix, *out, form.remove_header, form.remote,
                                          form.update_status, form.line_end, form.from_lines),
                      CopyResult::copied);
            out->puts(separator);
          }
          ASSERT_TRUE(out->close());
        }
        {
          auto out = platform::DosFile::open(new_path, form.dest_mode);
          ASSERT_TRUE(out);
          FolderCopy copy(*reader.folder.mail_file, *out, form.line_end);
          for (int i : picked) {
            // Text put in directly and copied messages must come out in the order of the calls,
            // though both are gathered first.
            EXPECT_TRUE(copy.put(separator));
            EXPECT_EQ(copy.copy(*reader.folder.message(i), form.prefix, form.remove_header,
                                form.remote, form.update_status, form.from_lines),
                      CopyResult::copied);
            EXPECT_TRUE(copy.put(separator));
          }
          // Gathered output may still be in memory, so finish() has to come before the stream is
          // closed.
          EXPECT_TRUE(copy.finish());
          ASSERT_TRUE(out->close());
        }
        std::string expected = orv_test::read_file(old_path);
        std::string got = orv_test::read_file(new_path);
        // Equal sizes are settled first because std::mismatch below is given no end for the second
        // string. The contents are compared as a bool, so a difference is reported by its position
        // and not by printing whole folders.
        ASSERT_EQ(got.size(), expected.size());
        ASSERT_TRUE(got == expected)
            << "first difference at byte "
            << std::mismatch(got.begin(), got.end(), expected.begin()).first - got.begin();
      }
    }
    reset_folder();
  }
}

TEST_F(CopyMessage, FolderCopyReportsAFailedSeekAndAFailedWrite) {
  open_folder("folder", from_line + "Subject: hi\n\nbody\n");
  {
    std::string out_path = dir.file("out");
    auto out = platform::DosFile::open(out_path, "wb");
    MessageHeader nowhere = *reader.folder.message(1);
    // No file has a position before its start, so the seek fails. The folder's own record keeps
    // its offset, as this one is a copy.
    nowhere.offset = -1;
    FolderCopy copy(*reader.folder.mail_file, *out, "\n");
    EXPECT_EQ(copy.copy(nowhere, "", false, false, true), CopyResult::seek_failed);
    // A failed seek doesn't spoil the copier: the next message goes through, and the file holds
    // that message alone.
    EXPECT_EQ(copy.copy(*reader.folder.message(1), "", false, false, false), CopyResult::copied);
    EXPECT_TRUE(copy.finish());
    ASSERT_TRUE(out->close());
    EXPECT_EQ(orv_test::read_file(out_path), "Subject: hi\n\nbody\n");
  }
  // Gathered output fails when it is written out: at the latest by finish(), and every copy
  // after a failed write says so.
  auto full = platform::DosFile::open("/dev/full", "wb");
  ASSERT_TRUE(full);
  FolderCopy copy(*reader.folder.mail_file, *full, "\n");
  // Succeeds although the device takes nothing, because so small a text is only gathered. The
  // failure shows at finish().
  EXPECT_TRUE(copy.put("small"));
  EXPECT_FALSE(copy.finish());
  EXPECT_EQ(copy.copy(*reader.folder.message(1), "", false, false, true), CopyResult::write_failed);
  // put() goes on reporting the failure as well, here with 3,145,728 bytes.
  EXPECT_FALSE(copy.put(std::string(3 << 20, 'x')));
}

}  // namespace
}  // namespace orv
