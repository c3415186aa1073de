#include "reader/ops/copy_message.h"

#include <gtest/gtest.h>

#include "tests/reader/ops/ops_fixture.h"

namespace orv {
namespace {

struct CopyCase {
  const char* name;
  std::string message;  // one message, separator line included
  uint16_t status;      // flags given to the record before copying
  const char* prefix;
  bool remove_header, remote, update_status;
  std::string expected;
};

const std::string from_line = "From joe@example.com Mon Jan  4 10:00:00 1993\n";

std::vector<CopyCase> copy_cases() {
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
      {"prefix before every line, not before the inserted one",
       from_line + "Subject: hi\nbody\n", 0, "> ", false, false, true,
       "> Subject: hi\n> Status: OR\n\n> body\n"},
      {"header removed with its continuations", from_line + "Subject: hi\n  more\nTo: x\n\nbody\n",
       0, "", true, false, false, "\nbody\n"},
      {"remote copy drops Sender lines", from_line + "Sender: s\n  cont\nSubject: hi\n\nbody\n", 0,
       "", false, true, false, "Subject: hi\n\nbody\n"},
      {"CR LF lines come out as LF", "From joe Mon Jan  4 10:00:00 1993\r\nSubject: hi\r\n\r\nb\r\n", 0,
       "", false, false, false, "Subject: hi\n\nb\n"},
      {"a line of 300 characters stays whole", from_line + "Subject: hi\n\n" + long300 + "\nend\n", 0,
       "", false, false, false, "Subject: hi\n\n" + long300 + "\nend\n"},
      {"a line of 600 characters becomes 511 and 89, the rest follows",
       from_line + "Subject: hi\n\n" + long600 + "\nend\n", 0, "", false, false, false,
       "Subject: hi\n\n" + std::string(511, 'y') + "\n" + std::string(89, 'y') + "\nend\n"},
      {"a Ctrl-Z ends the message", from_line + "Subject: hi\n\nbefore\x1a" "after\nmore\n", 0, "",
       false, false, false, "Subject: hi\n\nbefore\n"},
  };
}

using CopyMessage = OpsFixture;

TEST_F(CopyMessage, WritesTheExpectedBytes) {
  for (const auto& c : copy_cases()) {
    SCOPED_TRACE(c.name);
    std::string path = open_folder("folder", c.message + from_line + "Subject: next\n\nnext body\n");
    ASSERT_GE(folder_state.message_count, 1);
    MessageHeader& m = *folder_state.message(1);
    m.status = c.status;
    std::string out_path = dir.file("out");
    {
      auto out = platform::DosFile::open(out_path, "wb");
      ASSERT_TRUE(out);
      folder_state.current = 1;
      copy_message(c.prefix, *out, c.remove_header, c.remote, c.update_status);
      ASSERT_TRUE(out->close());
    }
    EXPECT_EQ(orv_test::read_file(out_path), c.expected);
    reset_folder();
  }
}

TEST_F(CopyMessage, ForwardKeepsTheHeaderLessItsDeliveryLines) {
  open_folder("folder", from_line +
                            "Received: by x\n  cont\nReturn-Path: <a@b>\n>From joe Mon Jan  4 10:00:00 1993 remote from relay\nStatus: RO\n"
                            "Subject: hi\n\nbody\n");
  forward_in_progress = true;
  std::string out_path = dir.file("out");
  auto out = platform::DosFile::open(out_path, "wb");
  folder_state.current = 1;
  copy_message("", *out, true, false, false);
  out->close();
  forward_in_progress = false;
  EXPECT_EQ(orv_test::read_file(out_path), "Subject: hi\n\nbody\n");
}

TEST_F(CopyMessage, NeverCopiesSeparatorLines) {
  // Two messages read as one record: the second separator is left out of the copy.
  open_folder("folder", from_line + "Subject: a\n\none\n\x01\x01\n" + from_line + "Subject: b\n\ntwo\n");
  ASSERT_GE(folder_state.message_count, 2);
  for (int i = 2; i <= folder_state.message_count; ++i)
    folder_state.message(1)->lines += folder_state.message(i)->lines;
  std::string out_path = dir.file("out");
  auto out = platform::DosFile::open(out_path, "wb");
  folder_state.current = 1;
  copy_message("", *out, false, false, false);
  out->close();
  EXPECT_EQ(orv_test::read_file(out_path), "Subject: a\n\none\nSubject: b\n\ntwo\n");
}

TEST_F(CopyMessage, TextStreamsWriteCrLf) {
  open_folder("folder", from_line + "Subject: hi\n\nbody\n");
  std::string out_path = dir.file("out");
  auto out = platform::DosFile::open(out_path, "w");
  folder_state.current = 1;
  copy_message("", *out, false, false, true);
  out->close();
  EXPECT_EQ(orv_test::read_file(out_path), "Subject: hi\r\nStatus: OR\r\n\r\nbody\r\n");
}

TEST_F(CopyMessage, AFailedWriteEndsTheProgramThroughTheWriteFailureExit) {
  open_folder("folder", from_line + "Subject: hi\n\nbody\n");
  auto out = platform::DosFile::open("/dev/full", "wb");
  ASSERT_TRUE(out);
  folder_state.current = 1;
  // The stream buffers, so the failure shows once the message is larger than its buffer.
  std::string big = from_line + "Subject: hi\n\n";
  for (int i = 0; i < 3000; ++i) big += std::string(100, 'z') + "\n";
  reset_folder();
  open_folder("big", big);
  folder_state.current = 1;
  try {
    copy_message("", *out, false, false, true);
    FAIL() << "copy_message returned after a failed write";
  } catch (const ProgramEnded& e) {
    EXPECT_EQ(e.code, 1);
  }
  EXPECT_NE(terminal.output.find("Write in copy_message failed"), std::string::npos);
}

}  // namespace
}  // namespace orv
