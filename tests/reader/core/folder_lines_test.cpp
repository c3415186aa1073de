#include "reader/core/folder_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv {
namespace {

// Records every line as the splitter hands it over.
struct Recorder {
  bool folder_line(std::string_view content, int64_t offset, bool ends_raw_line) {
    lines.push_back(std::to_string(offset) + (ends_raw_line ? " end " : " part ") +
                    std::string(content));
    return true;
  }
  bool counting_body() const { return false; }
  bool keeps_carriage_returns() const { return false; }
  void body_lines(std::string_view, int) {}
  std::vector<std::string> lines;
};

std::vector<std::string> split(const std::string& bytes, size_t piece) {
  Recorder r;
  FolderLineSplitter<Recorder> splitter(r, 0);
  for (size_t at = 0; at < bytes.size(); at += piece) splitter.feed(bytes.substr(at, piece));
  splitter.finish();
  return r.lines;
}

// A line that spans blocks is cut exactly as one that arrives in one block: the same parts at
// the same offsets, carriage returns and a last Ctrl-Z of the file dropped the same way.
TEST(FolderLines, ALongLineCutAcrossBlocksAsInOne) {
  const std::string a511(511, 'a'), a512(512, 'a');
  const std::string rows[] = {
      a511 + "\n",
      a512 + "\n",
      a511 + a511 + "\n",
      a511 + a511 + "\r\r\n" + "x\n",
      a511 + "\r\r\r",
      a511 + "\r\x1a",
      a511 + "\x1a\r\n",
      a511 + "\r\x1a\r\x1a",
      a511 + "\x1a",
      a512 + "\x1a",
      std::string(700, '\r') + "b\r\n",
      std::string(1200, '\r'),
      "\r\x1a",
      "\x1a",
      std::string(2000, 'q') + "\x1a\x1a",
      "short\r\nlines\n" + a511 + "x\r" + a511 + "\n",
  };
  for (const std::string& bytes : rows) {
    std::vector<std::string> whole = split(bytes, bytes.size() + 1);
    for (size_t piece : {1, 2, 3, 7, 64, 500, 511, 512, 513}) {
      EXPECT_EQ(split(bytes, piece), whole)
          << "piece " << piece << ", " << bytes.size() << " bytes ending " << int(bytes.back());
    }
  }
}

// A line with no end in sight goes on in parts while it is read, so that memory stays bounded
// whatever its length.
TEST(FolderLines, PartsOfAnUnendedLineGoOnBeforeItEnds) {
  Recorder r;
  FolderLineSplitter<Recorder> splitter(r, 0);
  const std::string block(1 << 16, '\0');
  for (int i = 0; i < 64; ++i) splitter.feed(block);
  // All but the last part, which waits to learn whether it is the line's last.
  EXPECT_EQ(r.lines.size(), size_t(64 * block.size() / folder_line_limit));
  splitter.finish();
  EXPECT_EQ(r.lines.size(), size_t(64 * block.size() / folder_line_limit) + 1);
  EXPECT_NE(r.lines.back().find(" end "), std::string::npos);
}

}  // namespace
}  // namespace orv
