/*
 * Exercises copying a file by name and adding one to a stream that is already open; both return 0
 * on success and 1 when a file can't be opened.
 */
#include "reader/ops/file_copy.h"

#include <gtest/gtest.h>

#include "tests/reader/ops/ops_fixture.h"

namespace orv {
namespace {

using FileCopy = OpsFixture;

TEST_F(FileCopy, CopyFileCopiesAsTextAndReportsWhatCannotBeOpened) {
  std::string from = dir.file("from"), to = dir.file("to");
  std::string long_line(6000, 'q');  // longer than one piece
  orv_test::write_file(from, "one\r\n" + long_line + "\nlast");
  EXPECT_EQ(copy_file(reader.screen, from, to), 0);
  // CR LF has become LF, and the last line gets no line end that it didn't have.
  EXPECT_EQ(orv_test::read_file(to), "one\n" + long_line + "\nlast");

  EXPECT_EQ(copy_file(reader.screen, dir.file("missing"), to), 1);
  EXPECT_EQ(reader.screen.error_text, "Could not open file " + dir.file("missing") + ".");
  EXPECT_EQ(copy_file(reader.screen, from, dir.file("no/such/dir")), 1);
  EXPECT_EQ(reader.screen.error_text, "Could not open file " + dir.file("no/such/dir") + ".");
}

TEST_F(FileCopy, AppendFileAddsToTheOpenStream) {
  std::string part = dir.file("part"), dest_path = dir.file("dest");
  orv_test::write_file(part, "appended\n");
  orv_test::write_file(dest_path, "first\n");
  auto dest = platform::DosFile::open(dest_path, "ab");
  EXPECT_EQ(append_file(reader, *dest, part), 0);
  // A missing part returns 1 and adds nothing, so the stream ends with what the first call
  // appended.
  EXPECT_EQ(append_file(reader, *dest, dir.file("missing")), 1);
  dest->close();
  EXPECT_EQ(orv_test::read_file(dest_path), "first\nappended\n");
}

}  // namespace
}  // namespace orv
