/*
 * Checks what is learned about a text before it is sent: whether it has 8-bit bytes, whether a
 * line is too long, and which lines could be mistaken for a boundary. One table of texts runs
 * through the scanner twice, whole and in single bytes, and a file is scanned as well.
 */
#include "mime/composer/text_shape.h"

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace {

using mime::composer::TextShape;
using mime::composer::TextShapeScanner;

struct Row {
  const char* name;
  std::string text;
  bool eight_bit;
  bool long_lines;
  std::vector<std::string> markers;
};

// A line counts as long from 999 bytes on, its line break not included. A marker line is cut at
// 128 bytes: "--BoundaryMarker" takes 16, which leaves 112 of the 200 z.
std::vector<Row> rows() {
  return {
      {"plain", "hello\nworld\n", false, false, {}},
      {"utf8",
       "gr\xc3\xbc\xc3\x9f"
       "e\n",
       true,
       false,
       {}},
      {"998 bytes fit", std::string(998, 'a') + "\nb\n", false, false, {}},
      {"999 bytes do not", std::string(999, 'a') + "\n", false, true, {}},
      {"long last line without end", "x\n" + std::string(999, 'a'), false, true, {}},
      {"delimiter-like", "a\n--BoundaryMarker123_x\nb\n", false, false, {"--BoundaryMarker123_x"}},
      {"stem alone, last line", "BoundaryMarker9", false, false, {"BoundaryMarker9"}},
      {"stem not at line start", "a --BoundaryMarker1\n- BoundaryMarker\n", false, false, {}},
      {"near miss", "--BoundaryMarke\n-BoundaryMarker\n", false, false, {}},
      {"kept to 128 bytes",
       "--BoundaryMarker" + std::string(200, 'z') + "\n",
       false,
       false,
       {"--BoundaryMarker" + std::string(112, 'z')}},
  };
}

void expect_shape(const Row& row, const TextShape& got, const char* how) {
  EXPECT_EQ(got.eight_bit, row.eight_bit) << row.name << how;
  EXPECT_EQ(got.long_lines, row.long_lines) << row.name << how;
  EXPECT_EQ(got.marker_lines, row.markers) << row.name << how;
}

TEST(TextShapeScanner, WholeAndByteByByte) {
  for (const Row& row : rows()) {
    TextShapeScanner whole;
    whole.feed(row.text);
    expect_shape(row, whole.finish(), " (whole)");
    TextShapeScanner bytes;
    // Single bytes force the line length and a half-seen marker to be carried from one feed to the
    // next.
    for (char c : row.text) bytes.feed(std::string_view(&c, 1));
    expect_shape(row, bytes.finish(), " (byte by byte)");
  }
}

TEST(TextShapeScanner, FileReadInTextModeAndMissingFile) {
  orv_test::ScratchDir dir;
  // CR LF is one line end in text mode: 998 bytes and CR LF is not a long line.
  orv_test::write_file(dir.file("crlf.txt"), std::string(998, 'a') + "\r\n");
  auto shape = mime::composer::scan_text_file(dir.file("crlf.txt"));
  ASSERT_TRUE(shape);
  EXPECT_FALSE(shape->long_lines);
  // A missing file gives no shape at all, which differs from the shape of an empty text.
  EXPECT_FALSE(mime::composer::scan_text_file(dir.file("missing.txt")));
}

}  // namespace
