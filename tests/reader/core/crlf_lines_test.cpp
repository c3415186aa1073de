/*
 * Checks copy_with_crlf, which puts a carriage return before each line feed, first on a table of
 * texts and then against a plain character loop that gives the expected result.
 */
#include "reader/core/crlf_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string with_crlf(const std::string& text) {
  // A text of nothing but line feeds doubles in size; the extra byte keeps the buffer from being
  // empty for an empty text.
  std::vector<char> out(text.size() * 2 + 1);
  size_t n = orv::copy_with_crlf(text, out.data());
  return std::string(out.data(), n);
}

std::string one_at_a_time(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

TEST(CopyWithCrLf, EveryLineFeedGetsItsCarriageReturn) {
  struct Row {
    std::string text, expected;
  } rows[] = {
      {"", ""},
      {"\n", "\r\n"},
      {"no line end", "no line end"},
      {"a\nb\n", "a\r\nb\r\n"},
      {"\n\n\n", "\r\n\r\n\r\n"},
      {"a CR already\r\n", "a CR already\r\r\n"},  // only LF is looked at
      {std::string(15, 'x') + "\n" + std::string(16, 'y') + "\n",
       std::string(15, 'x') + "\r\n" + std::string(16, 'y') + "\r\n"},
  };
  for (const Row& row : rows) EXPECT_EQ(with_crlf(row.text), row.expected) << row.text;
}

TEST(CopyWithCrLf, AgreesWithACharacterLoopAtEveryLengthAndLineFeedPlace) {
  // Line feeds in every position around the 16-byte steps, runs of them, text after the last.
  for (size_t length = 0; length < 70; ++length) {
    for (size_t step = 1; step < 20; ++step) {
      std::string text;
      // With step 1 every character is a line feed; with step 3 the text runs ab, line feed, de,
      // line feed.
      for (size_t i = 0; i < length; ++i) text += (i % step == step - 1) ? '\n' : char('a' + i % 26);
      ASSERT_EQ(with_crlf(text), one_at_a_time(text)) << "length " << length << " step " << step;
    }
  }
}

}  // namespace
