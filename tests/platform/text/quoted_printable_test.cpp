/*
 * Checks quoted-printable decoding of whole and divided input, and the encoding of single lines.
 * The decoder can be left in the middle of an escape or soft break between two feed() calls, so
 * finish() must follow the last piece to settle what is pending. The last test joins the two
 * halves by decoding what the encoder wrote.
 */
#include "platform/text/quoted_printable.h"

#include <gtest/gtest.h>

namespace {

using platform::text::QuotedPrintableDecoder;

// Decoded twice: the whole input at once, then in pieces of `step` bytes.
std::string decode(const std::string& input, size_t step) {
  QuotedPrintableDecoder d;
  std::string out;
  for (size_t i = 0; i < input.size(); i += step)
    d.feed(std::string_view(input).substr(i, step), out);
  d.finish(out);
  return out;
}

TEST(QuotedPrintableDecoderTest, Table) {
  // A bad digit counts as -1, all bits set: "=4g" gives 0x40 | 0xFF = 0xFF, and "=g4" gives 0xF0 |
  // 4 = 0xF4. The bad character is used up, so "=4=3d" leaves "3d" as plain text. CR is a bad
  // digit too unless LF follows it.
  const struct {
    const char* name;
    std::string input, expected;
  } rows[] = {
      {"plain text and line ends unchanged", "a b\r\nc\n", "a b\r\nc\n"},
      {"hex digits in either case", "=4a=4A=3d", "JJ="},
      {"an = in place of a digit", "=4=3d",
       "\xff"
       "3d"},
      {"soft break with LF", "ab=\ncd", "abcd"},
      {"soft break with CR LF", "ab=\r\ncd", "abcd"},
      {"bad second digit gives 0xFF", "=4g", "\xff"},
      {"bad first digit keeps the low digit", "=g4", "\xf4"},
      {"= then CR then other", "=\rA", "\xfa"},
      {"= as the last byte", "ab=", "ab\xff"},
      {"= and one digit at the end", "=4", "\xff"},
      {"= and CR at the end", "=\r", "\xff"},
      {"bytes above 127 pass", "\xe9=E9", "\xe9\xe9"},
  };
  for (const auto& r : rows)
    for (size_t step : {r.input.size() + 1, size_t{1}})
      EXPECT_EQ(decode(r.input, step), r.expected) << r.name << ", step " << step;
}

TEST(QuotedPrintableEncoderTest, Lines) {
  // With its '=' a softly broken line is 76 long. After 74 characters a three-character escape
  // would reach 77, so it moves down whole.
  const struct {
    const char* name;
    std::string line, encoded;
  } rows[] = {
      {"plain text as it is", "plain text", "plain text\n"},
      {"'=' and eight-bit bytes escaped", "a=b \xe9", "a=3Db =E9\n"},
      {"a blank at the end escaped", "end \t", "end =09\n"},
      {"control characters escaped", std::string("a\rb\0", 4), "a=0Db=00\n"},
      {"a long line broken softly at 75", std::string(80, 'x'),
       std::string(75, 'x') + "=\n" + std::string(5, 'x') + "\n"},
      {"an escape is never cut by a soft break", std::string(74, 'x') + "\xff",
       std::string(74, 'x') + "=\n=FF\n"},
      {"empty", "", "\n"},
  };
  for (const auto& r : rows)
    EXPECT_EQ(platform::text::encode_quoted_printable_line(r.line), r.encoded) << r.name;
}

TEST(QuotedPrintableEncoderTest, DecodesBackToTheLine) {
  std::string line;
  // LF is left out because the encoder takes one line and adds the line end itself.
  for (int i = 0; i < 256; ++i)
    if (i != '\n') line += static_cast<char>(i);
  // A blank in last place makes the encoder escape it.
  line += " ";
  EXPECT_EQ(decode(platform::text::encode_quoted_printable_line(line), 1), line + "\n");
}

}  // namespace
