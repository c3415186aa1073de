#include "common/charset.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

constexpr const char* fffd = "\xEF\xBF\xBD";

struct Row {
  const char* name;
  const char* charset;
  std::string bytes;
  std::string utf8;
};

std::vector<Row> rows() {
  std::string r = fffd;
  return {
      {"latin-1", "ISO-8859-1", "Caf\xE9", "Café"},
      {"utf-8 kept", "UTF-8",
       "Gr\xC3\xBC\xC3\x9F"
       "e",
       "Grüße"},
      {"utf-8, a stray continuation byte", "utf-8",
       "a\x80"
       "b",
       "a" + r + "b"},
      {"utf-8, bytes no sequence starts with", "UTF-8", "\xC0\xAF\xFF", r + r + r},
      {"utf-8, surrogate half", "UTF-8", "\xED\xA0\x80", r + r + r},
      {"utf-8, a cut character then text", "UTF-8", "\xE6\x97x", r + "x"},
      {"utf-8, cut at the end", "UTF-8", "ok\xF0\x9F\x98", "ok" + r},
      {"us-ascii with 8-bit bytes", "us-ascii", "na\xEFve", "na" + r + "ve"},
      {"no charset with 8-bit bytes", "", "\xE9t\xE9", r + "t" + r},
      {"unknown charset read as utf-8", "x-nonesuch", "\xC3\xA4\xE4", "ä" + r},
      {"byte the charset lacks", "ISO-8859-8",
       "a\xFF"
       "b",
       "a" + r + "b"},
      {"shift-jis", "Shift_JIS", "\x93\xFA\x96\x7B", "日本"},
      {"iso-2022-jp", "ISO-2022-JP", "\x1B$BF|K\\\x1B(B!", "日本!"},
      {"utf-7", "UTF-7", "Hi +AOQA9gD8- and +ZeVnLIqe-.", "Hi äöü and 日本語."},
      {"utf-7, astral character", "UTF-7", "+2D3eAQ-", "\xF0\x9F\x98\x81"},
      {"utf-7, literal plus", "UTF-7", "1 +- 1", "1 + 1"},
  };
}

std::string whole(const Row& row) {
  CharsetConverter c;
  c.open(row.charset);
  std::string out;
  c.convert(row.bytes, out);
  c.finish(out);
  return out;
}

TEST(Charset, ConvertsWholeAndInAnyPieces) {
  for (const Row& row : rows()) {
    EXPECT_EQ(whole(row), row.utf8) << row.name;
    EXPECT_EQ(charset_to_utf8(row.charset, row.bytes), row.utf8) << row.name;
    {
      CharsetConverter c;
      c.open(row.charset);
      std::string out;
      for (char b : row.bytes) c.convert(std::string_view(&b, 1), out);
      c.finish(out);
      EXPECT_EQ(out, row.utf8) << row.name << ", byte by byte";
    }
    for (size_t cut = 1; cut < row.bytes.size(); ++cut) {
      CharsetConverter c;
      c.open(row.charset);
      std::string out;
      c.convert(std::string_view(row.bytes).substr(0, cut), out);
      c.convert(std::string_view(row.bytes).substr(cut), out);
      c.finish(out);
      EXPECT_EQ(out, row.utf8) << row.name << ", cut at " << cut;
    }
  }
}

// Text that is not valid UTF-7 (a shifted run that decodes to no character): however the
// converter reads the error, the pieces give what the whole gives, and the text after the
// run is not lost.
TEST(Charset, BadUtf7ComesOutTheSameInPieces) {
  for (std::string bytes :
       {"3+3AVeQe3", "DA+3A/-9", "+3Z3AQ+DDZA", "AD..+3DVQ\nA", "+2D3-x", "+AOQ\xff-ok"}) {
    Row row{"bad utf-7", "UTF-7", bytes, ""};
    row.utf8 = whole(row);
    EXPECT_TRUE(row.utf8.find("\xEF\xBF\xBD") != std::string::npos) << bytes;
    CharsetConverter c;
    c.open("UTF-7");
    std::string out;
    for (char b : bytes) c.convert(std::string_view(&b, 1), out);
    c.finish(out);
    EXPECT_EQ(out, row.utf8) << bytes << ", byte by byte";
  }
  EXPECT_TRUE(charset_to_utf8("UTF-7", "+AOQ\xff-ok").ends_with("ok"));
}

TEST(Charset, OpenSaysWhetherTheCharsetIsKnown) {
  CharsetConverter c;
  EXPECT_TRUE(c.open("windows-1252"));
  EXPECT_TRUE(c.open("utf-8"));
  EXPECT_FALSE(c.open("x-nonesuch"));
}

TEST(Charset, ValidUtf8) {
  EXPECT_EQ(valid_utf8("plain"), "plain");
  EXPECT_EQ(valid_utf8("\xC3\xA4\xC3"), std::string("ä") + fffd);
  EXPECT_EQ(valid_utf8("\xF4\x90\x80\x80"), std::string(fffd) + fffd + fffd + fffd);
}

}  // namespace
}  // namespace orv
