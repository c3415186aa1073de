/*
 * Checks how a line is matched against a list of nested multipart delimiters, outermost first, and
 * how such a line is found in a file. The first half passes single lines to match_delimiter_line;
 * the second half writes whole bodies to a scratch file and checks the offsets that
 * find_delimiter_line reports and where it leaves the input. The bodies are sized so that
 * delimiters fall on the edges of the blocks the search reads.
 */
#include "mime/delimiter_line.h"

#include <gtest/gtest.h>

#include "platform/fs/dos_file.h"
#include "tests/support/test_support.h"

namespace {

using mime::DelimiterMatch;

// Turns a match into text such as "1 closing", where the number is the index into the delimiter
// list.
std::string show(const std::optional<DelimiterMatch>& m) {
  if (!m) return "none";
  return std::to_string(m->level) + (m->closing ? " closing" : " separating");
}

TEST(MatchDelimiterLineTest, Table) {
  // The inner delimiter begins with the outer one, so a plain prefix test would take inner lines
  // for outer ones.
  const std::vector<std::string> nested = {"--==_", "--==_.REL"};
  // "--a--b" is both the second delimiter itself and the closing line of the first with "b" after
  // it.
  const std::vector<std::string> suffixed = {"--a", "--a--b"};
  const std::vector<std::string> empty = {"--"};
  struct Row {
    const std::vector<std::string>* delimiters;
    std::string line;
    const char* expected;
  };
  // Text may follow a delimiter unless its first character could continue the boundary: "." and
  // "0" could, a blank or "<" could not. Hence "--==_<x>" separates at level 0 and "--==_0" is
  // nothing.
  const Row rows[] = {
      {&nested, "--==_", "0 separating"},
      {&nested, "--==_ \t\r\n", "0 separating"},
      {&nested, "--==_\n", "0 separating"},
      {&nested, "--==_--", "0 closing"},
      {&nested, "--==_--  \r\n", "0 closing"},
      {&nested, "--==_-- and text after it", "0 closing"},
      {&nested, "--==_.REL", "1 separating"},  // begins with the outer one, is the inner one
      {&nested, "--==_.REL--\r\n", "1 closing"},
      {&nested, "--==_.RELATED", "none"},
      // Text after the boundary: the line begins with the delimiter, unless the boundary
      // goes on.
      {&nested, "--==_ x", "0 separating"},
      {&nested, "--==_\tpart two\r\n", "0 separating"},
      {&nested, "--==_<x>", "0 separating"},
      {&nested, "--==_.REL text", "1 separating"},
      {&nested, "--==_.RELx y", "none"},
      {&nested, "--==_0", "none"},
      {&suffixed, "--a--b x", "0 closing"},  // closing with text, outermost first
      {&nested, " --==_", "none"},
      {&nested, "--==", "none"},
      {&nested, "", "none"},
      // An exact line of one level wins over a closing line with text of another.
      {&suffixed, "--a--b", "1 separating"},
      {&suffixed, "--a--c", "0 closing"},
      // No boundary at all: only "--" and blanks, or "----".
      {&empty, "-- ", "0 separating"},
      {&empty, "----", "0 closing"},
      {&empty, "--x", "none"},
      {&empty, "-- x", "0 separating"},
  };
  for (const Row& r : rows)
    EXPECT_EQ(show(mime::match_delimiter_line(r.line, *r.delimiters)), r.expected) << r.line;
}

// The search reads growing blocks; delimiter lines are placed on and around the block edges
// (4096, then 4096 + 8192), after lines that hold dashes anywhere but at their start.
class FindDelimiterLineTest : public ::testing::Test {
 protected:
  // Writes to the same path on each call, so a handle from an earlier call should be gone by then,
  // as it is in the loops below.
  std::unique_ptr<platform::DosFile> over(const std::string& bytes) {
    std::string path = dir.file("body");
    orv_test::write_file(path, bytes);
    return platform::DosFile::open(path, "rb");
  }
  // Reads from the current position to the end, which shows where a search left the input.
  std::string rest(platform::DosFile& in) {
    std::string out;
    char c;
    while (in.read(&c, 1) == 1) out += c;
    return out;
  }
  orv_test::ScratchDir dir;
};

// Returns size bytes of near misses plus one line end. The cut may fall anywhere in the pattern.
// With size 4095 and "\n" the result is 4096 bytes, so the delimiter begins exactly at the second
// block.
std::string filler(size_t size, const char* line_end) {
  std::string pattern = std::string("a-b--c") + line_end + "--not the one" + line_end + "---" +
                        line_end + "QUJD" + line_end;
  std::string out;
  while (out.size() < size) out += pattern;
  out.resize(size);
  out += line_end;  // the delimiter line begins a line
  return out;
}

TEST_F(FindDelimiterLineTest, FindsTheLineAcrossBlockEdges) {
  const std::vector<std::string> delimiters = {"--outer", "--b"};
  for (const char* line_end : {"\n", "\r\n"}) {
    for (size_t size :
         {0, 1, 4080, 4090, 4093, 4094, 4095, 4096, 4100, 12280, 12286, 12290, 40000}) {
      // Size 0 puts the delimiter at the very start of the file, with no line end before it.
      std::string before = size ? filler(size, line_end) : "";
      std::string line = std::string("--b  ") + line_end;
      auto in = over(before + line + "after");
      mime::DelimiterLine hit = mime::find_delimiter_line(*in, delimiters);
      const int64_t start = static_cast<int64_t>(before.size());
      ASSERT_TRUE(hit.match) << size;
      EXPECT_EQ(show(hit.match), "1 separating") << size;
      EXPECT_EQ(hit.line_start, start) << size;
      // Marks the start of the line end before the delimiter, which is where the part's content
      // stops. For size 4095 and "\n" the line starts at 4096, the break is at 4095, and the six
      // bytes of "--b  \n" put the end at 4102.
      EXPECT_EQ(hit.line_break, size ? start - static_cast<int64_t>(strlen(line_end)) : 0) << size;
      EXPECT_EQ(hit.after, start + static_cast<int64_t>(line.size())) << size;
      EXPECT_EQ(rest(*in), "after") << size << ": the input stands after the line";
    }
  }
}

TEST_F(FindDelimiterLineTest, LinesThatOnlyBeginLikeADelimiterAreRead) {
  const std::vector<std::string> delimiters = {"--b"};
  struct Row {
    const char* name;
    std::string bytes;
    int64_t line_start;  // -1: no delimiter line
  };
  std::string long_line = "--b" + std::string(10000, 'x') + "\n";
  // 4094 letters and a line end fill bytes 0 to 4094, so the first dash is the last byte of the
  // first block and the rest has to come from the next one.
  std::string long_blank = std::string(4094, 'a') + "\n--b" + std::string(6000, ' ') + "\nx";
  const Row rows[] = {
      {"longer than a block, beginning with the boundary", long_line + "--b--\n",
       static_cast<int64_t>(long_line.size())},
      {"a closing line cut by the end of the input", "text\n--b--", 5},
      {"the boundary at the end of the input", "text\n--b", 5},
      {"a dash at the end of the input", "text\n-", -1},
      {"nothing", "", -1},
      {"blanks after the boundary across a block edge", long_blank, 4095},
      {"text after the boundary across a block edge",
       std::string(4094, 'a') + "\n--b" + std::string(6000, ' ') + "text\nx", 4095},
      {"a longer boundary across a block edge", std::string(4094, 'a') + "\n--b.x\n", -1},
  };
  for (const Row& r : rows) {
    auto in = over(r.bytes);
    mime::DelimiterLine hit = mime::find_delimiter_line(*in, delimiters);
    EXPECT_EQ(hit.match ? hit.line_start : -1, r.line_start) << r.name;
    if (!hit.match) {
      // Without a match the offset is the size of the input, so a caller can take everything up to
      // it as content.
      EXPECT_EQ(hit.line_start, static_cast<int64_t>(r.bytes.size())) << r.name;
      EXPECT_EQ(rest(*in), "") << r.name;
    }
  }
}

}  // namespace
