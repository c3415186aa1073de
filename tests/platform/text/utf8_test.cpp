/*
 * Checks the UTF-8 helpers in two layers: decoding and encoding single characters, then measuring
 * and cutting text by screen columns. Three units must be kept apart in the expected values:
 * bytes, characters and columns. The text holds characters for which they differ, such as "ü" with
 * two bytes and one column.
 */
#include "platform/text/utf8.h"

#include <gtest/gtest.h>

namespace platform::text {
namespace {

// Each rejected sequence gives the replacement character with length 1, so a caller that advances
// by the length passes just the offending byte and tries again at the next.
TEST(Utf8, DecodesAndRejects) {
  struct Row {
    const char* in;
    char32_t code;
    int length;
    bool valid;
  } rows[] = {
      {"a", 'a', 1, true},
      {"\xC3\xA9", 0xE9, 2, true},
      {"\xE2\x82\xAC", 0x20AC, 3, true},
      {"\xF0\x9F\x98\x80", 0x1F600, 4, true},
      {"\xC3", replacement_character, 1, false},          // cut
      {"\xC0\xAF", replacement_character, 1, false},      // overlong
      {"\xED\xA0\x80", replacement_character, 1, false},  // surrogate
      {"\xE9t\xE9", replacement_character, 1, false},     // Latin-1 byte
      {"\x80", replacement_character, 1, false},
  };
  for (const auto& row : rows) {
    DecodedChar d = decode_at(row.in, 0);
    EXPECT_EQ(d.code, row.code) << row.in;
    EXPECT_EQ(d.length, row.length) << row.in;
    EXPECT_EQ(d.valid, row.valid) << row.in;
  }
  std::string out;
  // append_utf8 adds to what the string already holds, so the four encodings end up side by side.
  for (char32_t c : {char32_t('x'), char32_t(0xE9), char32_t(0x20AC), char32_t(0x1F600)})
    append_utf8(out, c);
  EXPECT_EQ(out, "x\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  EXPECT_TRUE(is_valid_utf8(out));
  EXPECT_FALSE(is_valid_utf8("caf\xE9"));
}

TEST(Utf8, WidthsOfWideAndCombiningCharacters) {
  struct Row {
    const char* text;
    int width;
  } rows[] = {
      {"abc", 3},
      {"Grüße", 5},
      {"e\xCC\x81", 1},  // e + combining acute
      {"日本語", 6},
      {"\xF0\x9F\x98\x80!", 3},  // emoji
      {"caf\xE9", 4},            // an invalid byte counts one
      {"", 0},
      {"a\u202Eb\u2066c\u200F", 6},  // bidi controls count one: they are shown as a mark
  };
  for (const auto& row : rows) EXPECT_EQ(text_width(row.text), row.width) << row.text;
}

TEST(Utf8, TerminalControls) {
  // The two lists test the edges of the ranges: 0x7E and 0xA0 lie just outside 0x7F to 0x9F,
  // 0x2029 and 0x202F outside 0x202A to 0x202E, and 0x2065 and 0x206A outside 0x2066 to 0x2069.
  for (char32_t c :
       {0x00, 0x1B, 0x7F, 0x80, 0x9B, 0x9F, 0x061C, 0x200E, 0x200F, 0x202A, 0x202E, 0x2066, 0x2069})
    EXPECT_TRUE(is_terminal_control(c)) << std::hex << unsigned(c);
  for (char32_t c : {0x20, 0x7E, 0xA0, 0x0600, 0x200D, 0x2029, 0x202F, 0x2065, 0x206A, 0xFFFD})
    EXPECT_FALSE(is_terminal_control(c)) << std::hex << unsigned(c);
}

TEST(Utf8, CutsAndPadsByColumns) {
  EXPECT_EQ(fit_columns("Grüße", 3), "Grü");
  EXPECT_EQ(fit_columns("Grüße", 7), "Grüße  ");
  EXPECT_EQ(fit_columns("日本語", 3), "日 ");            // the second wide character does not fit
  EXPECT_EQ(fit_columns("e\xCC\x81x", 1), "e\xCC\x81");  // the mark stays with its letter
  EXPECT_EQ(fit_columns("abc", 0), "");
  // The result is a byte offset, and over receives the columns passed beyond the request: a
  // two-column character skipped for 1 column leaves 1. Text that ends early gives its own size.
  int over = -1;
  EXPECT_EQ(skip_columns("日本語", 1, &over), 3u);  // the wide character is skipped whole
  EXPECT_EQ(over, 1);
  EXPECT_EQ(skip_columns("ab", 5), 2u);
  // Counts characters but returns bytes: "Grü" is 1 + 1 + 2 = 4.
  EXPECT_EQ(prefix_characters("Grüße", 3), 4u);
}

}  // namespace
}  // namespace platform::text
