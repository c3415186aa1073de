/*
 * Checks the shape matcher through its three public functions. A table drives whole-text matching
 * and the captured pieces, while a three-line sample exercises searching from different offsets
 * and counting. Mismatches are covered as well as matches.
 */
#include "tests/support/text_shape.h"

#include <gtest/gtest.h>

namespace orv_test {
namespace {

// A `{9?}` that takes nothing still yields an empty piece, so "5 Jan" gives five pieces just as
// "15 Jan" does.
TEST(TextShape, WholeTexts) {
  struct Row {
    const char* text;
    const char* shape;
    bool matches;
    std::vector<std::string> pieces;
  } rows[] = {
      {"", "", true, {}},
      {"abc", "abc", true, {}},
      {"abcd", "abc", false, {}},  // the whole text
      {"ab", "abc", false, {}},
      {"7", "{9}", true, {"7"}},
      {"77", "{9}", false, {}},
      {"x", "{9}", false, {}},
      {"12:05", "{9}{9}:{9}{9}", true, {"1", "2", "0", "5"}},
      {"There are 120 lines left (40%).",
       "There are {9+} lines left ({9+}%).",
       true,
       {"120", "40"}},
      {"There are  lines left", "There are {9+} lines left", false, {}},
      {"5 Jan", "{9}{9?} {A}{a}{a}", true, {"5", "", "J", "a", "n"}},
      {"15 Jan", "{9}{9?} {A}{a}{a}", true, {"1", "5", "J", "a", "n"}},
      {"155 Jan", "{9}{9?} {A}{a}{a}", false, {}},
      {"5 jan", "{9}{9?} {A}{a}{a}", false, {}},
      {"<12.34.0af9@h>", "<{9+}.{9+}.{x+}@h>", true, {"12", "34", "0af9"}},
      {"<12.34.0AF9@h>", "<{9+}.{9+}.{x+}@h>", false, {}},
      {"Wed, 4", "{Mon|Tue|Wed}, {9}", true, {"Wed", "4"}},
      {"Thu, 4", "{Mon|Tue|Wed}, {9}", false, {}},
      {"+0100", "{+|-}{9}{9}{9}{9}", true, {"+", "0", "1", "0", "0"}},
      {"id\r\n", "id{\r\n|\n}", true, {"\r\n"}},
      {"id\n", "id{\r\n|\n}", true, {"\n"}},
      {"id\r", "id{\r\n|\n}", false, {}},
      {"1234", "{9+}4", true, {"123"}},  // a run gives back what the rest needs
      {"aab", "{a+}b", true, {"aa"}},
      {"ab1", "{a+}{9?}1", true, {"ab", ""}},
  };
  for (const Row& r : rows) {
    std::vector<std::string> pieces;
    EXPECT_EQ(has_shape(r.text, r.shape, &pieces), r.matches) << r.shape << " / " << r.text;
    // Pieces are compared only for matching rows, since has_shape leaves the vector alone on
    // failure.
    if (r.matches) {
      EXPECT_EQ(pieces, r.pieces) << r.shape << " / " << r.text;
    }
  }
}

TEST(TextShape, FoundAndCountedInALongerText) {
  const std::string text = "x Subject: fetched-1-22\nSubject: fetched-3-4\r\nSubject: other\n";
  const char* shape = "Subject: fetched-{9+}-{9+}{\r\n|\n}";
  size_t length = 0;
  std::vector<std::string> pieces;
  EXPECT_EQ(find_shape(text, shape, 0, &length, &pieces), 2u);
  // 17 characters of "Subject: fetched-", 4 of "1-22" and the newline make 22, so the next line
  // starts at 2 + 22 = 24.
  EXPECT_EQ(length, 22u);
  EXPECT_EQ(pieces, (std::vector<std::string>{"1", "22", "\n"}));
  EXPECT_EQ(find_shape(text, shape, 3, &length, &pieces), 24u);
  EXPECT_EQ(pieces, (std::vector<std::string>{"3", "4", "\r\n"}));
  // Offset 25 is just past the second line's "S", and the third line has no "fetched-".
  EXPECT_EQ(find_shape(text, shape, 25), std::string::npos);
  EXPECT_EQ(count_shape(text, shape), 2);
  EXPECT_EQ(count_shape(text, "Subject: "), 3);
  EXPECT_EQ(count_shape(text, "nowhere"), 0);
  // Hits at 0 and 2; the search then resumes at 4, the end of the text.
  EXPECT_EQ(count_shape("aaaa", "aa"), 2);  // matches do not overlap
}

}  // namespace
}  // namespace orv_test
