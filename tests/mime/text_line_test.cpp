/*
 * Reads a scratch file line by line with read_text_line until it returns false, and compares the
 * lines with a table.
 */
#include "mime/text_line.h"

#include <gtest/gtest.h>

#include "platform/fs/dos_file.h"
#include "tests/mime/mime_test_support.h"

namespace {

std::vector<std::string> lines_of(const std::string& bytes, size_t n) {
  orv_test::ScratchDir dir;
  orv_test::write_file(dir.file("in"), bytes);
  auto in = platform::DosFile::open(dir.file("in"), "rb");
  std::vector<std::string> out;
  std::string line;
  while (mime::read_text_line(line, n, *in)) out.push_back(line);
  return out;
}

TEST(ReadTextLineTest, Table) {
  using V = std::vector<std::string>;
  // A lone LF is removed, while CR LF leaves one LF on the line. A CR inside a line stays.
  EXPECT_EQ(lines_of("a\nb\r\nc\rd", 100), (V{"a", "b\n", "c\rd"}));
  EXPECT_EQ(lines_of("x\r", 100), (V{"x"}));  // a CR without LF is dropped
  EXPECT_EQ(lines_of("\n\r\n", 100), (V{"", "\n"}));
  EXPECT_EQ(lines_of("abcdefg\n", 4), (V{"abc", "def", "g"}));  // n - 1 bytes at a time
  EXPECT_EQ(lines_of("", 100), V{});
}

}  // namespace
