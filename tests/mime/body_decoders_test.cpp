/*
 * Feeds encoded text to the base64 and quoted-printable decoders and compares the bytes that come
 * out. The template decode() drives either decoder: it passes the input in slices of a given size,
 * then finishes. Running each table row both whole and byte by byte shows whether a decoder keeps
 * its state between feeds.
 */
#include "mime/body_decoders.h"

#include <gtest/gtest.h>

namespace {

struct Row {
  const char* name;
  std::string input;
  std::string expected;
  bool premature = false;  // base64 only
};

// Every row is decoded twice: the whole input at once, then one byte at a time.
template <typename Decoder>
std::string decode(const std::string& input, size_t step, bool* premature = nullptr) {
  Decoder d;
  std::string out;
  const auto* p = reinterpret_cast<const unsigned char*>(input.data());
  for (size_t i = 0; i < input.size(); i += step)
    d.feed(p + i, std::min(step, input.size() - i), out);
  // The base64 finish() takes no output and reports a premature end, while the quoted-printable
  // one may still append bytes. if constexpr lets both calls stand in one template, as the branch
  // not taken is not instantiated.
  if constexpr (std::is_same_v<Decoder, mime::Base64Decoder>) {
    if (premature) *premature = d.finish();
  } else {
    d.finish(out);
  }
  return out;
}

TEST(Base64DecoderTest, Table) {
  // A -1 acts as six one bits. In "=QQQ", with Q = 16, the first byte is 0xFC | 1 = 0xFD; in
  // "QU*D" the second is 0x40 | 0x0F = 0x4F and the third 0xC0 | 3 = 0xC3.
  const Row rows[] = {
      {"one byte", "QQ==", "A"},
      {"two bytes", "QUI=", "AB"},
      {"three bytes", "QUJD", "ABC"},
      {"line breaks anywhere", "Q\r\nU\nJ\r\nD \tQ\vU\fI=\n", "ABCAB"},
      {"text after a padded group is decoded", "QQ==QUJD", "AABC"},
      {"pad only counts in third and fourth place", "=QQQ", std::string("\xfd\x04\x10", 3)},
      {"character outside the alphabet counts as -1", "QU*D", std::string("A\x4f\xc3", 3)},
      {"premature end drops the group", "QUJDQU", "ABC", true},
      {"premature end after white space", "QUJDQ \n", "ABC", true},
      {"empty", "", ""},
      {"only white space", " \r\n\t", ""},
  };
  for (const Row& r : rows) {
    for (size_t step : {r.input.size() + 1, size_t{1}}) {
      bool premature = false;
      EXPECT_EQ(decode<mime::Base64Decoder>(r.input, step, &premature), r.expected)
          << r.name << ", step " << step;
      EXPECT_EQ(premature, r.premature) << r.name;
    }
  }
}

TEST(Base64DecoderTest, EveryByteValueRoundTrips) {
  // Standard encoding of the bytes 0..255, as produced by coreutils base64.
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  const char* encoded =
      "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4\n"
      "OTo7PD0+P0BBQkNERUZHSElKS0xNTk9QUVJTVFVWV1hZWltcXV5fYGFiY2RlZmdoaWprbG1ub3Bx\n"
      "cnN0dXZ3eHl6e3x9fn+AgYKDhIWGh4iJiouMjY6PkJGSk5SVlpeYmZqbnJ2en6ChoqOkpaanqKmq\n"
      "q6ytrq+wsbKztLW2t7i5uru8vb6/wMHCw8TFxsfIycrLzM3Oz9DR0tPU1dbX2Nna29zd3t/g4eLj\n"
      "5OXm5+jp6uvs7e7v8PHy8/T19vf4+fr7/P3+/w==\n";
  EXPECT_EQ(decode<mime::Base64Decoder>(encoded, 1 << 20), all);
  EXPECT_EQ(decode<mime::Base64Decoder>(encoded, 1), all);
  // Seven shares no factor with the group length of four, so groups are split between feeds at
  // every offset.
  EXPECT_EQ(decode<mime::Base64Decoder>(encoded, 7), all);
}

TEST(QuotedPrintableDecoderTest, Table) {
  // A bad digit counts as -1 here too: "=g4" gives 0xF0 | 4 = 0xF4, and "=4g" gives 0x40 | -1, cut
  // to 0xFF. In "=4=3d" the second = is used up as a digit, so "3d" follows as plain text.
  const Row rows[] = {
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
  for (const Row& r : rows)
    for (size_t step : {r.input.size() + 1, size_t{1}})
      EXPECT_EQ(decode<mime::QuotedPrintableDecoder>(r.input, step), r.expected)
          << r.name << ", step " << step;
}

}  // namespace
