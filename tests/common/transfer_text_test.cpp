/*
 * Checks the way from encoded mail text back to UTF-8: transfer encodings first, then character
 * sets. Base64Decoder and CharsetConverter take input in pieces and add to one output string, so
 * each run gets a fresh object and an empty string, and finish() comes last to hand over what is
 * still held. Quoted-printable is decoded one whole line at a time instead.
 */
#include "common/transfer_text.h"

#include <gtest/gtest.h>

#include "common/charset.h"

namespace orv {
namespace {

// Rows carry no line end: the decoder adds one unless a final '=' joins the line to the next.
TEST(TransferText, QuotedPrintableLines) {
  struct Row {
    const char* in;
    const char* out;
  } rows[] = {
      {"Gr=C3=BC=C3=9Fe", "Grüße\n"},
      {"soft break=", "soft break"},
      {"trailing blanks  \t", "trailing blanks\n"},
      {"a=3Db", "a=b\n"},
      {"lower hex =c3=a9", "lower hex é\n"},
      {"broken =G1 and =", "broken =G1 and "},  // =G1 stands for itself; '=' ends softly
      {"", "\n"},
      {"under_score", "under_score\n"},
  };
  for (const auto& row : rows) {
    std::string out;
    decode_quoted_printable_line(row.in, out);
    EXPECT_EQ(out, row.out) << row.in;
  }
}

TEST(TransferText, Base64InAnyPieces) {
  // 28 characters are 7 groups of 4, so 21 bytes. Pieces of 3 cut the first group after R3L, and
  // its bits must outlive that call.
  const std::string encoded = "R3LDvMOfZSBhdXMKTcO8bmNoZW4K";  // "Grüße aus\nMünchen\n"
  for (std::size_t piece = 1; piece <= encoded.size(); ++piece) {
    Base64Decoder decoder;
    std::string out;
    for (std::size_t i = 0; i < encoded.size(); i += piece)
      decoder.feed(encoded.substr(i, piece), out);
    decoder.finish(out);
    EXPECT_EQ(out, "Grüße aus\nMünchen\n") << "pieces of " << piece;
  }
}

// QQ carries 12 bits: 8 make the A, and the 4 left over must not become a byte.
TEST(TransferText, Base64PaddingAndNoise) {
  struct Row {
    const char* in;
    const char* out;
  } rows[] = {{"QQ==", "A"},         {"QUI=", "AB"}, {"QUJD", "ABC"},
              {"QU\r\nJD\n", "ABC"}, {"QQ", "A"},  // unpadded: the end flushes it
              {"Q*U!JD", "ABC"}};
  for (const auto& row : rows) {
    Base64Decoder decoder;
    std::string out;
    decoder.feed(row.in, out);
    decoder.finish(out);
    EXPECT_EQ(out, row.out) << row.in;
  }
}

TEST(TransferText, EncodingNames) {
  EXPECT_EQ(transfer_encoding_named("Quoted-Printable"), TransferEncoding::quoted_printable);
  EXPECT_EQ(transfer_encoding_named("  BASE64 "), TransferEncoding::base64);
  EXPECT_EQ(transfer_encoding_named("8bit"), TransferEncoding::identity);
  EXPECT_EQ(transfer_encoding_named(""), TransferEncoding::identity);
}

TEST(Charset, ConvertsAndKeepsCutCharacters) {
  EXPECT_EQ(charset_to_utf8("ISO-8859-15", "\xA4"), "€");
  EXPECT_EQ(charset_to_utf8("windows-1250", "\x8A"), "Š");
  EXPECT_EQ(charset_to_utf8("utf-8", "d\xC3\xA9j\xC3\xA0"), "déjà");
  // A multi-byte character set fed one byte at a time.
  CharsetConverter c;
  ASSERT_TRUE(c.open("UTF-16LE"));
  std::string out;
  // The explicit length keeps the NUL bytes. Each call delivers half a UTF-16 unit, which the
  // converter has to hold until the next.
  for (char b : std::string("h\0\xE9\0", 4)) c.convert(std::string_view(&b, 1), out);
  c.finish(out);
  EXPECT_EQ(out, "hé");
}

TEST(Charset, UnknownNamesReadAsUtf8) {
  CharsetConverter c;
  EXPECT_FALSE(c.open("x-no-such-set"));
  std::string out;
  // E9 opens a three-byte UTF-8 sequence that is never completed, so it ends as U+FFFD, the bytes
  // EF BF BD.
  c.convert("abc\xE9", out);
  c.finish(out);
  EXPECT_EQ(out, "abc\xEF\xBF\xBD");
}

}  // namespace
}  // namespace orv
