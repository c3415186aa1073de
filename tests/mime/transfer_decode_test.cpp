/*
 * Checks mime::decode_body and mime::encode_base64 by way of files on disk. The base fixture
 * writes the input, decodes it from a chosen offset under a byte budget and reads the output file
 * back. The derived fixture adds the encoder, so that its output can be fed to the same decoder. A
 * budget of -1 decodes to the end of the input.
 */
#include "mime/transfer_decode.h"

#include <gtest/gtest.h>

#include "mime/base64_encode.h"
#include "platform/fs/dos_file.h"
#include "tests/mime/mime_test_support.h"

namespace {

using orv_test::read_file;
using orv_test::write_file;

constexpr auto kCopy = platform::text::TransferEncoding::identity;
constexpr auto kBase64 = platform::text::TransferEncoding::base64;
constexpr auto kQp = platform::text::TransferEncoding::quoted_printable;

class TransferDecodeTest : public ::testing::Test {
 protected:
  // Decodes `input` from offset `skip` with `budget`; returns the output and where the input
  // was left.
  std::string decode(const std::string& input, platform::text::TransferEncoding code,
                     int64_t budget, int64_t skip = 0, int64_t* left_at = nullptr) {
    write_file(dir.file("in"), input);
    auto in = platform::DosFile::open(dir.file("in"), "rb");
    auto out = platform::DosFile::open(dir.file("out"), "wb");
    in->seek(skip, SEEK_SET);
    // The budget counts encoded bytes taken from the input, not decoded bytes written.
    int64_t written = mime::decode_body(*in, *out, code, budget);
    if (left_at) *left_at = in->tell();
    // Closed before the file is read back, so that buffered output has reached it.
    out->close();
    std::string result = read_file(dir.file("out"));
    EXPECT_EQ(written, static_cast<int64_t>(result.size()));
    return result;
  }
  orv_test::ScratchDir dir;
};

TEST_F(TransferDecodeTest, CorpusVectors) {
  ORV_REQUIRE_CORPUS();
  std::string codec = orv_test::corpus_dir() + "/codec/";
  EXPECT_EQ(decode(read_file(codec + "photo.b64"), kBase64, -1), read_file(codec + "photo.jpg"));
  EXPECT_EQ(decode(read_file(codec + "wikipedia.qp"), kQp, -1), read_file(codec + "wikipedia.txt"));
}

TEST_F(TransferDecodeTest, BudgetEndsTheBodyWherever) {
  std::string body = "0123456789abcdefghij";
  EXPECT_EQ(decode(body, kCopy, 10), "0123456789");
  EXPECT_EQ(decode(body, kCopy, -1), body);
  EXPECT_EQ(decode(body, kCopy, 0), "");
  int64_t left = 0;
  // Starting at offset 3, five bytes cover offsets 3 to 7, so the input is left at 8.
  EXPECT_EQ(decode(body, kCopy, 5, 3, &left), "34567");
  EXPECT_EQ(left, 8);
  // A part's data never takes bytes of the delimiter line after it, even when its last group
  // or "=" sequence is cut short.
  EXPECT_EQ(decode("QUJDQU\n--b--\n", kBase64, 7, 0, &left), "ABC");
  // The 7 bytes are "QUJDQU" and its line break. QUJD gives ABC, the incomplete QU gives nothing,
  // and the "--b" line is still unread.
  EXPECT_EQ(left, 7);
  // Three bytes end on a lone "=", which comes out as 0xff. A fourth byte takes in the line break,
  // and the pair is then a soft break that leaves no output.
  EXPECT_EQ(decode("ab=\n--b--\n", kQp, 3), "ab\xff");
  EXPECT_EQ(decode("ab=\n--b--\n", kQp, 4), "ab");
}

TEST_F(TransferDecodeTest, LargeBodiesStreamAcrossChunks) {
  // Larger than the decoders' buffers, with line breaks falling across their edges.
  std::string plain;
  // A fixed pattern that is the same in each run and contains all 256 byte values, line breaks and
  // "=" among them.
  for (int i = 0; i < 700000; ++i)
    plain += static_cast<char>((static_cast<unsigned>(i) * 7919u) >> 3);
  write_file(dir.file("plain"), plain);
  auto in = platform::DosFile::open(dir.file("plain"), "rb");
  auto out = platform::DosFile::open(dir.file("enc"), "wb");
  ASSERT_TRUE(mime::encode_base64(*in, *out));
  out->close();
  EXPECT_EQ(decode(read_file(dir.file("enc")), kBase64, -1), plain);
  std::string qp;
  for (unsigned char c : plain) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "=%02X", c);
    // Bytes outside 33 to 126, and "=" itself, are written in hex, so the raw line breaks in qp
    // belong to soft breaks alone.
    qp += (c >= 33 && c <= 126 && c != '=') ? std::string(1, static_cast<char>(c)) : hex;
    // Each step adds one or three bytes, so a multiple of 70 can be jumped over. Line lengths
    // therefore vary, and the breaks fall at shifting places in the decoder's buffer.
    if (qp.size() % 70 == 0) qp += "=\r\n";
  }
  EXPECT_EQ(decode(qp, kQp, -1), plain);
}

class EncodeBase64Test : public TransferDecodeTest {
 protected:
  std::string encode(const std::string& input) {
    write_file(dir.file("plain"), input);
    auto in = platform::DosFile::open(dir.file("plain"), "rb");
    auto out = platform::DosFile::open(dir.file("enc"), "wb");
    EXPECT_TRUE(mime::encode_base64(*in, *out));
    out->close();
    return read_file(dir.file("enc"));
  }
};

TEST_F(EncodeBase64Test, LineLayout) {
  EXPECT_EQ(encode(""), "");
  std::string line54(54, 'x');
  std::string enc54 = encode(line54);
  // 54 bytes are 18 groups of three, giving 72 characters, and the line break makes 73.
  EXPECT_EQ(enc54.size(), 73u);
  EXPECT_EQ(enc54.back(), '\n');
  std::string enc55 = encode(line54 + "y");
  // The 55th byte opens a second line, where one byte alone takes two characters and two "=".
  EXPECT_EQ(enc55, enc54 + "eQ==\n");
  EXPECT_EQ(encode("AB"), "QUI=\n");
}

TEST_F(EncodeBase64Test, RoundTripsThroughTheDecoder) {
  // The sizes cover each remainder modulo three, both sides of a 54-byte line, two full lines
  // (108) and one large body.
  for (size_t n : {1, 2, 3, 53, 54, 55, 108, 1000, 300001}) {
    std::string data;
    for (size_t i = 0; i < n; ++i) data += static_cast<char>(i * 131 + n);
    EXPECT_EQ(decode(encode(data), kBase64, -1), data) << n;
  }
  ORV_REQUIRE_CORPUS();
  std::string jpg = read_file(orv_test::corpus_dir() + "/codec/photo.jpg");
  EXPECT_EQ(decode(encode(jpg), kBase64, -1), jpg);
}

}  // namespace
