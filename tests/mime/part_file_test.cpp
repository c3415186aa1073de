/*
 * Checks that a part found by the walk is decoded into a target file, that an empty part is
 * reported as such, and that a file which cannot be made or written ends the program. The fixture
 * walks one message with an encoded part and an empty one, and each write then reads its part
 * through a new engine.
 */
#include "mime/part_file.h"

#include <gtest/gtest.h>

#include "mime/message_walk.h"
#include "mime/temp_files.h"
#include "tests/mime/mime_test_support.h"

namespace {

class PartFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mime::temp_names().init(dir.path());
    db = mime_test::mailcap_from(dir, "text/plain; cat %s\n");
    // The first part decodes to "café!": =C3=A9 is one UTF-8 letter, and the = at the line end
    // joins the next line on. In the second, the closing line follows the blank line directly, so
    // it has no data.
    walker = std::make_unique<mime::Tarvo>(mime_test::engine_over(
        dir,
        "Content-Type: multipart/mixed; boundary=b\n\n--b\n"
        "Content-Transfer-Encoding: quoted-printable\n\ncaf=C3=A9=\n!\n--b\n\n--b--\n",
        db));
    mime::walk_message(*walker);
    ASSERT_EQ(walker->parts.size(), 2u);
  }
  // Passes on the result of write_part_file, which is true when the part was empty, not when the
  // write succeeded.
  bool write(size_t index, const std::string& target) {
    mime::Tarvo player(&db);
    EXPECT_TRUE(mime::open_part_input(player, walker->parts[index]));
    return mime::write_part_file(player, walker->parts[index], target);
  }
  orv_test::ScratchDir dir;
  mime::MailcapDatabase db;
  std::unique_ptr<mime::Tarvo> walker;
};

TEST_F(PartFileTest, WritesTheDecodedPartAndTellsWhenItIsEmpty) {
  EXPECT_FALSE(write(0, dir.file("one")));
  // The line break before the delimiter line belongs to the delimiter.
  EXPECT_EQ(orv_test::read_file(dir.file("one")), "caf\xc3\xa9!");
  EXPECT_TRUE(write(1, dir.file("two")));
  EXPECT_EQ(orv_test::read_file(dir.file("two")), "");
}

using PartFileDeathTest = PartFileTest;

TEST_F(PartFileDeathTest, AFileThatCannotBeMadeEndsTheProgram) {
  EXPECT_EXIT(write(0, dir.file("no/such/dir/x")), ::testing::ExitedWithCode(1),
              "Can't create temporary file");
  // A full disk: the data cannot be written out when the file is closed.
  if (std::FILE* full = std::fopen("/dev/full", "w")) {
    // The probe only finds out whether the device exists, since not every system has one; without
    // it this check is left out.
    std::fclose(full);
    EXPECT_EXIT(write(0, "/dev/full"), ::testing::ExitedWithCode(1), "Can't write temporary file");
  }
}

}  // namespace
