/*
 * Checks where a folder may be cut into parts that each begin with a message.
 * starts_message_anywhere is tried on single strings, to see which of them count as a separator
 * without knowing the text before. folder_part_starts is tried on real files and gives the byte
 * offsets of the parts.
 */
#include "reader/core/folder_parts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace orv {
namespace {

TEST(FolderParts, OnlyLinesThatStartAMessageAnywhereAreCutPoints) {
  struct Row {
    const char* name;
    std::string bytes;
    bool starts;
  };
  const std::string sep = "From joe Mon Jan  4 10:00:00 1993";
  // Only the first 511 characters of the line decide. 600 blanks after a good separator do no
  // harm, but 520 letters push the date past that point and the line is refused.
  const Row rows[] = {
      {"separator", sep + "\nSubject: x\n", true},
      {"CR LF separator with a blank before the CR", sep + " \r\n", true},
      {"a Ctrl-Z in the line is part of it", sep + "\032rest\n", false},
      {"a Ctrl-Z in the next line", sep + "\n\032rest\n", true},
      {"first 511 characters parse", sep + std::string(600, ' ') + "\n", true},
      {"From line that does not parse", "From here on\n", false},
      {"quoted separator", ">" + sep + "\n", false},
      {"first 511 characters do not parse",
       "From " + std::string(520, 'w') + " Mon Jan  4 10:00:00 1993\n", false},
      {"no line end in sight", sep, false},
      {"empty", "", false},
  };
  for (const Row& r : rows) EXPECT_EQ(starts_message_anywhere(r.bytes), r.starts) << r.name;
}

class FolderPartsFile : public ::testing::Test {
 protected:
  std::vector<int64_t> starts_of(const std::string& bytes, int parts) {
    std::string path = dir.file("f");
    orv_test::write_file(path, bytes);
    // Binary mode, since the expected results are byte offsets.
    auto file = platform::DosFile::open(path, "rb");
    return folder_part_starts(*file, int64_t(bytes.size()), parts);
  }
  orv_test::ScratchDir dir;
};

TEST_F(FolderPartsFile, EachPartStartsAtTheNextSeparatorAfterItsShare) {
  const std::string sep = "From joe Mon Jan  4 10:00:00 1993\n";
  std::string body(100, 'b');
  body += "\n";
  // Four messages of equal length, with From lines that do not parse just after each share.
  std::string message = sep + "\n" + body + "From here\n" + body;
  std::string folder = message + message + message + message;
  int64_t m = int64_t(message.size());
  EXPECT_EQ(starts_of(folder, 4), (std::vector<int64_t>{0, m, 2 * m, 3 * m}));
  // A message is 247 bytes and the folder 988, so the thirds fall near 329 and 658; the next
  // separators are at 494 and 741, which are 2m and 3m.
  EXPECT_EQ(starts_of(folder, 3), (std::vector<int64_t>{0, 2 * m, 3 * m}));
  // In eighths, every other share holds no separator and its cut is left out.
  EXPECT_EQ(starts_of(folder, 8), (std::vector<int64_t>{0, m, 2 * m, 3 * m}));
}

// About 130,000 bytes of lines that begin with From but do not parse: each cut finds nothing and
// is dropped, leaving the start.
TEST_F(FolderPartsFile, AFolderWithoutLaterSeparatorsHasOnePart) {
  std::string folder = "From joe Mon Jan  4 10:00:00 1993\n\n";
  for (int i = 0; i < 5000; ++i) folder += "From nobody in particular\n";
  EXPECT_EQ(starts_of(folder, 8), (std::vector<int64_t>{0}));
}

}  // namespace
}  // namespace orv
