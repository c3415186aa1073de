#include "reader/ops/envelope_line.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "reader/core/folder_state.h"
#include "tests/reader/ops/ops_fixture.h"

namespace orv {
namespace {

TEST(EnvelopeAddress, TheAddressOfAHeaderValue) {
  struct Row {
    const char* value;
    const char* address;
  } rows[] = {
      {" <bounce@lists.example>", "bounce@lists.example"},
      {" Ann Able <ann@example.org>", "ann@example.org"},
      {" \"Able, Ann\" <ann@example.org>", "ann@example.org"},
      {" ann@example.org (Ann Able)", "ann@example.org"},
      {" \"x@y\" plain@example.org", "plain@example.org"},
      {" localuser", "localuser"},
      {" <>", ""},
      {"", ""},
  };
  for (const Row& r : rows) EXPECT_EQ(envelope_address(r.value), r.address) << r.value;
}

class MadeFromLine : public OpsFixture {
 protected:
  void SetUp() override {
    OpsFixture::SetUp();
    setenv("TZ", "UTC", 1);
    tzset();
  }
  void TearDown() override {
    unsetenv("TZ");
    tzset();
    OpsFixture::TearDown();
  }
};

TEST_F(MadeFromLine, FromTheReturnPathElseTheSenderAndTheDateHeader) {
  open_folder("folders/ctla",
              "\x01\x01\nFrom: Ann <ann@example.org>\nReturn-Path: <bounce@example.org>\n"
              "Date: Tue, 5 Jan 1999 11:00:00 +0000\nSubject: a\n\nbody\n\x01\x01\n"
              "\x01\x01\nFrom: Bob <bob@example.org>\nDate: Wed, 6 Jan 1999 12:30:05 +0000\n"
              "\nbody\n\x01\x01\n"
              "\x01\x01\nSubject: nobody sent this\n\nbody\n\x01\x01\n" +
                  // An address no From_ line can hold (found by fuzzing: the line did not read
                  // back as one, and the message merged with the one before).
                  std::string("\x01\x01\nFrom: <\xe6\xe6"
                              "cond@example.org\r\0\0>\n\nbody\n\x01\x01\n",
                              42));
  ASSERT_EQ(reader.folder.message_count, 4);
  platform::DosFile& file = *reader.folder.mail_file;
  for (int i = 1; i <= 4; ++i) EXPECT_FALSE(has_own_from_line(*reader.folder.message(i), file));
  EXPECT_EQ(made_from_line(*reader.folder.message(1), file, 0),
            "From bounce@example.org Tue Jan  5 11:00:00 1999\n");
  EXPECT_EQ(made_from_line(*reader.folder.message(2), file, 0),
            "From bob@example.org Wed Jan  6 12:30:05 1999\n");
  // No sender, no date: the time given, as a delivery agent would stamp it.
  EXPECT_EQ(made_from_line(*reader.folder.message(3), file, 915537600),
            "From MAILER-DAEMON Tue Jan  5 12:00:00 1999\n");
  EXPECT_EQ(made_from_line(*reader.folder.message(4), file, 915537600),
            "From MAILER-DAEMON Tue Jan  5 12:00:00 1999\n");
}

// A message from a 0x01 folder copied into a From_ folder: it gets a From_ line, and every
// line that a reader of the From_ folder would unquote or split at gets one more '>'.
TEST_F(MadeFromLine, AMessageWithoutOneIsQuotedForAFromFolder) {
  open_folder("folders/ctla",
              "\x01\x01\nFrom: Ann <ann@example.org>\nDate: Tue, 5 Jan 1999 11:00:00 +0000\n\n"
              "From here\n>From there\n>>From afar\n> From nowhere\n\x01\x01\n");
  ASSERT_EQ(reader.folder.message_count, 1);
  std::string path = dir.file("out");
  {
    auto out = platform::DosFile::open(path, "wb");
    FolderCopy copy(*reader.folder.mail_file, *out, "\n");
    ASSERT_TRUE(copy_in_form(copy, *reader.folder.mail_file, *reader.folder.message(1),
                             FolderForm::mailbox, "\n", 0));
    ASSERT_TRUE(copy.finish());
    ASSERT_TRUE(out->close());
  }
  EXPECT_EQ(orv_test::read_file(path),
            "From ann@example.org Tue Jan  5 11:00:00 1999\n"
            "From: Ann <ann@example.org>\nDate: Tue, 5 Jan 1999 11:00:00 +0000\nStatus: OR\n\n"
            ">From here\n>>From there\n>>>From afar\n> From nowhere\n");
}

}  // namespace
}  // namespace orv
