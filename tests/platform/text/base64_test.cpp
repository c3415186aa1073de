/*
 * Checks the streaming Base64 decoder in both of its readings, and the encoder. The decoder rows
 * go through decode(), which feeds a fresh decoder in steps of a given size, then calls finish()
 * and hands back its flag. Running the same row with different steps shows that a group split
 * between two feed() calls decodes as if it had come whole. The encoder is compared with the same
 * 256-byte text that the decoder reads.
 */
#include "platform/text/base64.h"

#include <gtest/gtest.h>

namespace {

using platform::text::Base64Decoder;
using platform::text::Base64Reading;

struct Row {
  const char* name;
  std::string input;
  std::string expected;
  // What finish() must return: true when the input stops with a group still incomplete.
  bool ended_inside_group = false;
};

// Every row is decoded twice: the whole input at once, then one byte at a time.
std::string decode(Base64Reading reading, const std::string& input, size_t step,
                   bool* ended_inside_group = nullptr) {
  Base64Decoder d(reading);
  std::string out;
  // The step must not be 0, or the loop would not advance. Empty input skips feed() and reaches
  // finish() alone.
  for (size_t i = 0; i < input.size(); i += step)
    d.feed(std::string_view(input).substr(i, step), out);
  bool inside = d.finish(out);
  if (ended_inside_group) *ended_inside_group = inside;
  return out;
}

TEST(Base64DecoderTest, EveryCharacterReading) {
  // A character that counts as -1 puts six one bits into its place. In "=QQQ", with Q = 16, the
  // first byte is 63 << 2 | 16 >> 4 = 0xFD, and the rest follow as 0x04 and 0x10.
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
    // One more than the size gives a single piece and stays above 0 for the empty row.
    for (size_t step : {r.input.size() + 1, size_t{1}}) {
      bool inside = false;
      EXPECT_EQ(decode(Base64Reading::every_character, r.input, step, &inside), r.expected)
          << r.name << ", step " << step;
      EXPECT_EQ(inside, r.ended_inside_group) << r.name;
    }
  }
}

TEST(Base64DecoderTest, AlphabetOnlyReading) {
  // Here '=' closes the group: "QQ=" gives "A" at once and "QUJD" starts afresh. Two held
  // characters make one byte and three make two, but one alone has only six bits and gives none.
  const Row rows[] = {
      {"one byte", "QQ==", "A"},
      {"unpadded: the end gives the short group", "QUI", "AB", true},
      {"a lone character at the end gives nothing", "QUJDQ", "ABC", true},
      {"characters outside the alphabet are skipped", "Q*U!J D", "ABC"},
      {"'=' ends the group held and decoding goes on", "QQ=QUJD", "AABC"},
      {"'=' after a single character gives nothing", "Q=QUJD", "ABC"},
  };
  for (const Row& r : rows) {
    for (size_t step : {r.input.size() + 1, size_t{1}}) {
      bool inside = false;
      EXPECT_EQ(decode(Base64Reading::alphabet_only, r.input, step, &inside), r.expected)
          << r.name << ", step " << step;
      EXPECT_EQ(inside, r.ended_inside_group) << r.name;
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
  // Both readings must pass over the newlines. 1 << 20 exceeds the text, so it is fed whole, while
  // 7 is no multiple of 4 and cuts groups at shifting places.
  for (Base64Reading reading : {Base64Reading::every_character, Base64Reading::alphabet_only}) {
    EXPECT_EQ(decode(reading, encoded, 1 << 20), all);
    EXPECT_EQ(decode(reading, encoded, 1), all);
    EXPECT_EQ(decode(reading, encoded, 7), all);
  }
  // The encoder writes no line breaks, so they are taken out before comparing.
  std::string one_line(encoded);
  std::erase(one_line, '\n');
  EXPECT_EQ(platform::text::encode_base64(all), one_line);
}

TEST(Base64EncoderTest, PaddingOfTheLastGroup) {
  const struct {
    std::string in, out;
  } rows[] = {{"", ""},        {"A", "QQ=="},        {"AB", "QUI="},
              {"ABC", "QUJD"}, {"ABCD", "QUJDRA=="}, {std::string("\0u\0p", 4), "AHUAcA=="}};
  // The predicted size must match the real output, padding included: 4 bytes give 8 characters.
  for (const auto& r : rows) {
    EXPECT_EQ(platform::text::encode_base64(r.in), r.out) << r.in;
    EXPECT_EQ(platform::text::base64_encoded_size(r.in.size()), r.out.size()) << r.in;
  }
}

}  // namespace
