/*
 * Feeds header blocks to read_header_block through an engine whose input is a scratch file, then
 * checks the type, parameters, encoding and header text left in the engine. Reading must stop
 * right after the empty line that closes the block, so the body or a second block can be read from
 * there. The encoding is looked at after a separate call to transfer_encoding. Temporary names
 * must be set up before a block is read, because reading one uses up a number.
 */
#include "mime/content_header.h"

#include <gtest/gtest.h>

#include "mime/temp_files.h"
#include "tests/mime/mime_test_support.h"

namespace {

constexpr auto identity = mime::TransferEncoding::identity;
constexpr auto base64 = mime::TransferEncoding::base64;
constexpr auto quoted_printable = mime::TransferEncoding::quoted_printable;
using mime::TransferEncoding;

// One header block and what the engine must hold after it. The type and parameter names are
// expected in lower case; parameter values keep their case and their quotes, so "Charset = X"
// becomes charset with the value X.
struct Row {
  const char* name;
  std::string block;  // as it stands in the file, with its closing empty line
  // Null means that no default is passed, and a block without a Content-Type then gives
  // text/plain.
  const char* default_type;
  std::string type;
  TransferEncoding encoding;
  std::vector<std::pair<std::string, std::string>> parameters;  // oldest first
  // Filled by a segment that has no "=", in lower case: "XyZ" gives "xyz". Rows that leave it out
  // expect it empty.
  std::string default_boundary = "";
};

class ContentHeaderTest : public ::testing::Test {
 protected:
  // Starts the numbering afresh for each test, which the check of the counter below relies on.
  void SetUp() override { mime::temp_names().init(dir.path()); }
  orv_test::ScratchDir dir;
  mime::MailcapDatabase db;
};

TEST_F(ContentHeaderTest, Table) {
  const Row rows[] = {
      {"empty block", "\n", nullptr, "text/plain", identity, {}},
      {"empty block in a digest", "\r\n", "message/rfc822", "message/rfc822", identity, {}},
      {"folded mixed-case header with quoted boundary",
       "CONTENT-type: Multipart/Mixed;\n\tboundary=\"a;b\"; Charset = X \n\n",
       nullptr,
       "multipart/mixed",
       identity,
       {{"boundary", "\"a;b\""}, {"charset", "X"}}},
      {"the first Content-Type wins",
       "Content-Type: image/gif\nContent-Type: text/html\n\n",
       nullptr,
       "image/gif",
       identity,
       {}},
      {"space before the ; stays in the type",
       "Content-Type: text/plain ; charset=x\n\n",
       nullptr,
       "text/plain ",
       identity,
       {{"charset", "x"}}},
      {"encoding in capitals with spaces",
       "Content-Transfer-Encoding:   BASE64  \r\n\r\n",
       nullptr,
       "text/plain",
       base64,
       {}},
      {"quoted-printable",
       "content-transfer-encoding: Quoted-Printable\n\n",
       nullptr,
       "text/plain",
       quoted_printable,
       {}},
      {"7bit and unknown names give 0",
       "Content-Transfer-Encoding: x-uuencode\nContent-Type: text/x\n\n",
       nullptr,
       "text/x",
       identity,
       {}},
      {"segment without = becomes the default boundary",
       "Content-Type: multipart/mixed; XyZ ; a=1\n\n",
       nullptr,
       "multipart/mixed",
       identity,
       {{"a", "1"}},
       "xyz"},
      {"a header name that only starts the same is not it",
       "Content-Typed: image/gif\nX-Content-Type: image/png\n\n",
       nullptr,
       "text/plain",
       identity,
       {}},
      {"continuation lines are not headers",
       "Subject: a\n Content-Type: image/gif\n\n",
       nullptr,
       "text/plain",
       identity,
       {}},
      {"folded after the colon and inside a quoted boundary",
       "Content-Type:\n multipart/mixed;\n boundary=\"simple\n boundary\"\n\n",
       nullptr,
       "multipart/mixed",
       identity,
       {{"boundary", "\"simple boundary\""}}},
      {"boundary on the next line without a ;",
       "Content-Type: multipart/mixed\n\tboundary=xyz; charset=a\n\n",
       nullptr,
       "multipart/mixed",
       identity,
       {{"boundary", "xyz"}, {"charset", "a"}}},
      {"a type followed by words without = stays whole",
       "Content-Type: text/plain nonsense\n\n",
       nullptr,
       "text/plain nonsense",
       identity,
       {}},
      {"folded encoding",
       "Content-Transfer-Encoding:\n base64\n\n",
       nullptr,
       "text/plain",
       base64,
       {}},
  };
  for (const Row& r : rows) {
    for (int pass = 0; pass < 2; ++pass) {  // also with CR LF line ends
      std::string block = r.block;
      if (pass == 1) {
        std::string crlf;
        // Puts a CR before each LF, also in rows that have CR LF already. Those are then read with
        // CR CR LF and must give the same result.
        for (char c : block) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        block = crlf;
      }
      auto engine = mime_test::engine_over(dir, block + "BODY", db);
      mime::read_header_block(
          engine, r.default_type ? std::optional<std::string_view>(r.default_type) : std::nullopt);
      // Has to follow the reading of the block and come before the check of header.encoding.
      mime::transfer_encoding(engine);
      EXPECT_EQ(*engine.header.content_type, r.type) << r.name;
      EXPECT_EQ(engine.header.encoding, r.encoding) << r.name;
      EXPECT_EQ(engine.header.parameters, r.parameters) << r.name;
      EXPECT_EQ(engine.header.default_boundary, r.default_boundary) << r.name;
      // One byte more than is read, all zero, so the text is terminated even if fewer than four
      // bytes are left.
      char rest[5] = {};
      engine.position.input->read(rest, 4);
      EXPECT_STREQ(rest, "BODY") << r.name << ": input left at the body";
    }
  }
}

// The kept text starts with an MM_HEADERS= line, leaves folded lines folded and drops the closing
// empty line. The byte 0xFF is there because as a signed char it equals -1, the usual end-of-file
// value, and must not end the reading.
TEST_F(ContentHeaderTest, HeaderTextKeepsTheBlockWithoutCarriageReturns) {
  auto engine = mime_test::engine_over(dir, "A: 1\r\nB: \xff\r\n 2\r\n\r\nbody", db);
  mime::read_header_block(engine, std::nullopt);
  EXPECT_EQ(engine.header.text, "MM_HEADERS=\nA: 1\nB: \xff\n 2\n");
  EXPECT_EQ(mime::temp_names().counter(), 1);  // its scratch copy took a number
}

// The second call goes on where the first one stopped. The newer "name" hides the older one, while
// "boundary", absent from the second block, is still found from the first.
TEST_F(ContentHeaderTest, ParametersAccumulateAcrossBlocks) {
  auto engine = mime_test::engine_over(
      dir, "Content-Type: a/b; name=one; boundary=x\n\nContent-Type: a/b; name=two\n\n", db);
  mime::read_header_block(engine, std::nullopt);
  mime::read_header_block(engine, std::nullopt);
  EXPECT_EQ(mime::content_parameter(engine, "name"), "two");
  EXPECT_EQ(mime::content_parameter(engine, "boundary"), "x");
  // The lookup compares case exactly, so callers must ask in lower case, the form in which names
  // are stored.
  EXPECT_EQ(mime::content_parameter(engine, "Name"), std::nullopt);
}

// Quotes count only at the very start of the value. Inside them a backslash yields the next
// character, and what follows the closing quote is dropped; a quote left open runs to the end. So
// "a\"b\\c" tail becomes a"b\c, while plain"x" stays as it is.
TEST(UnquoteValueTest, Table) {
  EXPECT_EQ(mime::unquote_value("\"a b\""), "a b");
  EXPECT_EQ(mime::unquote_value("\"a\\\"b\\\\c\" tail"), "a\"b\\c");
  EXPECT_EQ(mime::unquote_value("\"open"), "open");
  EXPECT_EQ(mime::unquote_value("plain\"x\""), "plain\"x\"");
  EXPECT_EQ(mime::unquote_value(""), "");
}

using ContentHeaderDeathTest = ContentHeaderTest;

// EXPECT_EXIT runs the call in a child process, so the exit does not end the test run. The last
// text ends its header line properly but has no empty line after it, which is still an unfinished
// block.
TEST_F(ContentHeaderDeathTest, EndOfInputInsideTheBlockIsFatal) {
  for (const char* text : {"", "Subject: x", "Subject: x\r\n"}) {
    auto engine = mime_test::engine_over(dir, text, db);
    EXPECT_EXIT(mime::read_header_block(engine, std::nullopt), ::testing::ExitedWithCode(1),
                "Could not find end of mail headers");
  }
}

}  // namespace
