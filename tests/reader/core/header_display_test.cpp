/*
 * Tables of raw header lines check two results: the lines shown for a header at a given width, and
 * one header decoded into a single string. A field goes in as the lines it had in the message,
 * with its folds. When something in it is encoded, the words are decoded first and the folds are
 * then made afresh, so the old line breaks do not survive.
 */
#include "reader/core/header_display.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

using Lines = std::vector<std::string>;

TEST(HeaderDisplay, LinesShown) {
  struct Row {
    const char* name;
    Lines field;
    int width;
    Lines shown;
  } rows[] = {
      {"nothing encoded: the lines as they stand",
       {"Subject: a", "\tb   c"},
       5,
       {"Subject: a", "\tb   c"}},
      {"decoded whole, folded again at blanks",
       {"Subject: =?UTF-8?Q?Gr=C3=BC=C3=9Fe_aus?=", " =?UTF-8?Q?_M=C3=BCnchen_und_K=C3=B6ln?="},
       15,
       {"Subject: Grüße", " aus München", " und Köln"}},
      {"wide characters count two columns",
       {"Subject: =?UTF-8?B?5pel5pys6Kqe?= x"},
       16,
       {"Subject: 日本語", " x"}},
      {"a word wider than the line stands alone",
       {"Subject: =?UTF-8?Q?abcdefghijkl?= z"},
       8,
       {"Subject:", " abcdefghijkl", " z"}},
      {"an empty value",
       {"Subject: =?UTF-8?Q?"
        "?="},
       20,
       {"Subject: "}},
  };
  for (const Row& row : rows)
    EXPECT_EQ(header_display_lines(row.field, row.width), row.shown) << row.name;
}

TEST(HeaderDisplay, DecodedField) {
  // Joining drops the line break but keeps the tab that began the second line. The lone byte E9 in
  // the next check is not valid UTF-8, so the replacement character U+FFFD, three bytes long,
  // stands in for it.
  EXPECT_EQ(decoded_header_field({"To: =?ISO-8859-1?Q?J=F6rg?=", "\t<j@x>"}), "To: Jörg\t<j@x>");
  EXPECT_EQ(decoded_header_field({"X: \xE9"}), "X: \xEF\xBF\xBD");
}

}  // namespace
}  // namespace orv
