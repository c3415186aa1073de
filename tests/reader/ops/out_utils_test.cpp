/*
 * Checks the file helpers behind the message operations on real files in the scratch directory:
 * copying, appending to an open stream, probing whether a file opens, and comparing path names.
 * Copy and append return 0 on success and 1 when a file cannot be opened.
 */
#include "reader/ops/out_utils.h"

#include <gtest/gtest.h>

#include "tests/reader/ops/ops_fixture.h"

namespace orv {
namespace {

using OutUtils = OpsFixture;

// Text copying turns CR LF into LF, and a last line without a newline must not gain one.
TEST_F(OutUtils, CopyFileCopiesAsTextAndReportsWhatCannotBeOpened) {
  std::string from = dir.file("from"), to = dir.file("to");
  std::string long_line(6000, 'q');  // longer than one piece
  orv_test::write_file(from, "one\r\n" + long_line + "\nlast");
  EXPECT_EQ(copy_file(from, to), 0);
  EXPECT_EQ(orv_test::read_file(to), "one\n" + long_line + "\nlast");

  EXPECT_EQ(copy_file(dir.file("missing"), to), 1);
  EXPECT_EQ(error_text, "Could not open file " + dir.file("missing") + ".");
  EXPECT_EQ(copy_file(from, dir.file("no/such/dir")), 1);
  EXPECT_EQ(error_text, "Could not open file " + dir.file("no/such/dir") + ".");
}

TEST_F(OutUtils, AppendFileAddsToTheOpenStream) {
  std::string part = dir.file("part"), dest_path = dir.file("dest");
  orv_test::write_file(part, "appended\n");
  orv_test::write_file(dest_path, "first\n");
  auto dest = platform::DosFile::open(dest_path, "ab");
  EXPECT_EQ(append_file(*dest, part), 0);
  // A missing source must leave the destination as it was, with the earlier append intact.
  EXPECT_EQ(append_file(*dest, dir.file("missing")), 1);
  // Closed before reading back, so the check does not depend on buffering.
  dest->close();
  EXPECT_EQ(orv_test::read_file(dest_path), "first\nappended\n");
}

TEST_F(OutUtils, CannotOpenTellsWithoutKeepingTheFileOpen) {
  EXPECT_TRUE(cannot_open(dir.file("missing"), "r"));
  // Probing with "a" creates a file that was not there, so the probe is not free of side effects.
  EXPECT_FALSE(cannot_open(dir.file("created"), "a"));
  EXPECT_TRUE(std::filesystem::exists(dir.file("created")));
  EXPECT_TRUE(cannot_open(dir.file("no/such/dir/x"), "a"));
}

TEST_F(OutUtils, SameFileNameAcrossPathForms) {
  std::string native = dir.file("Folder");
  orv_test::write_file(native, "x");
  EXPECT_TRUE(same_file_name(native, native));
  // The directory separator before the name is a backslash here, yet it must compare equal to the
  // native form.
  std::string dos = dir.path() + "\\Folder";
  EXPECT_TRUE(same_file_name(dos, native));
  EXPECT_TRUE(same_file_name(dir.path() + "/folder", native));  // DOS names are case-blind
  EXPECT_FALSE(same_file_name(dir.file("other"), native));
}

}  // namespace
}  // namespace orv
