#include "mime/message_walk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "mime/part_file.h"
#include "mime/temp_files.h"
#include "tests/mime/mime_test_support.h"

namespace {

using mime_test::engine_over;
using mime_test::mailcap_from;

const char* kTextOnly = "text/plain; cat %s\n";

struct PartSummary {
  std::string number;  // "doc.part mode"
  int64_t start, end;
  bool operator==(const PartSummary&) const = default;
};
std::ostream& operator<<(std::ostream& os, const PartSummary& p) {
  return os << p.number << " [" << p.start << "," << p.end << ")";
}

std::vector<PartSummary> summarise(const std::vector<mime::BodyPart>& parts) {
  std::vector<PartSummary> out;
  for (const mime::BodyPart& p : parts)
    out.push_back({std::to_string(p.document_number) + "." + std::to_string(p.part_number) + " " +
                       p.mode,
                   p.start, p.end});
  return out;
}

class MessageWalkTest : public ::testing::Test {
 protected:
  void SetUp() override { mime::temp_names().init(dir.path()); }
  orv_test::ScratchDir dir;
};

TEST_F(MessageWalkTest, SingleTextMessageRunsToTheEnd) {
  auto db = mailcap_from(dir, kTextOnly);
  std::string msg = "Subject: x\n\nhello\n";
  auto engine = engine_over(dir, msg, db);
  auto& parts = mime::HandleMessage(engine);
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(summarise(parts)[0], (PartSummary{"1.1 M", 12, -1}));
  EXPECT_EQ(parts[0].header_text, "MM_HEADERS=\nSubject: x\n");
  EXPECT_EQ(parts[0].entry.type, "text/plain");
}

// Offsets below are written from reading the messages: start is the first body byte, end the
// first byte of the delimiter line that ends the body.
struct WalkCase {
  const char* name;
  const char* mailcap;
  std::string message;
  std::vector<PartSummary> parts;
};

void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

std::vector<WalkCase> walk_cases() {
  std::string three =
      "Content-Type: multipart/mixed; boundary=b\n\n"  // 0..43
      "preamble\n"                                     // 43..52
      "--b\n"                                          // 52..56
      "\nA\n"                                          // 56: body 57..59
      "--b\n"                                          // 59
      "\nB\n"                                          // 63: body 64..66
      "--b  \n"                                        // 66: trailing spaces: not closing
      "\nC\n"                                          // 72: body 73..75
      "--b--\r\n"                                      // 75: closing with CR LF
      "epilogue\n--b\n\nnot a part\n";
  std::string nested =
      "Content-Type: multipart/mixed; boundary=out\n\n"  // 0..45
      "--out\n"                                          // 45..51
      "\nfirst\n"                                        // 51: body 52..58
      "--out\n"                                          // 58..64
      "Content-Type: message/rfc822\n\n"                 // 64..94
      "Content-Type: multipart/mixed; boundary=in\n\n"   // 94..138
      "--in\n"                                           // 138..143
      "\ni1\n"                                           // 143: body 144..147
      "--in\n"                                           // 147..152
      "\ni2\n"                                           // 152: body 153..156
      "--in--\n"                                         // 156..163
      "inner epilogue\n"                                 // 163..178
      "--out\n"                                          // 178..184
      "\nlast\n"                                         // 184: body 185..190
      "--out--\n";                                       // 190
  std::string parallel =
      "Content-Type: multipart/parallel; boundary=p\n\n"  // 0..46
      "--p\n\nx\n--p\n\ny\n--p-- \t\n";  // bodies 51..53, 58..60; padded close
  std::string alternative =
      "Content-Type: multipart/alternative; boundary=a\n\n"  // 0..49
      "--a\n\nx\n--a--\n";                                   // body 54..56
  std::string unknown =
      "Content-Type: multipart/mixed; boundary=b\n\n"  // 0..43
      "--b\n"                                          // 43..47
      "Content-Type: application/x-odd\n\n"            // 47..80
      "data\n"                                         // 80..85
      "--b--\n";
  std::string digest =
      "Content-Type: multipart/digest; boundary=d\n\n"  // 0..44
      "--d\n"                                           // 44..48
      "\n"                                              // 48: empty block: message/rfc822
      "Subject: one\n\n"                                // 49..63 inner header
      "body one\n"                                      // 63..72
      "--d\n"                                           // 72..76
      "Content-Type: text/plain\n\n"                    // 76..102
      "plain\n"                                         // 102..108
      "--d--\n";
  std::string quoted_boundary =
      "Content-Type: Multipart/Mixed;\n\tboundary=\"x;y\"\n\n"  // 0..48
      "--x;y\n\nz\n--x;y--\n";                                   // body 55..57
  return {
      {"ThreeTextParts", kTextOnly, three,
       {{"1.1 M", 57, 59}, {"1.2 M", 64, 66}, {"1.3 M", 73, 75}}},
      {"NestedMessageTakesTheNextDocumentNumber", kTextOnly, nested,
       {{"1.1 M", 52, 58}, {"1.2 M", 144, 147}, {"1.3 M", 153, 156}, {"2.1 M", 185, 190}}},
      {"ParallelParts", kTextOnly, parallel, {{"1.1 P", 51, 53}, {"1.2 P", 58, 60}}},
      {"AlternativeParts", kTextOnly, alternative, {{"1.1 A", 54, 56}}},
      {"UnmatchedPartShowsItsHeaders", kTextOnly, unknown, {{"1.1 M", 47, 85}}},
      {"UnmatchedPartWithoutTextEntryIsSkipped", "image/*; xv %s\n", unknown, {}},
      {"DigestPartsAreMessages", kTextOnly, digest, {{"1.1 M", 63, 72}, {"1.2 M", 102, 108}}},
      {"FoldedMixedCaseHeaderWithQuotedBoundary", kTextOnly, quoted_boundary, {{"1.1 M", 55, 57}}},
      {"MultipartWildcardTakesTheWholeBody", "multipart/*; show %s\n", three, {{"1.1 M", 43, -1}}},
  };
}

class WalkTableTest : public MessageWalkTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(WalkTableTest, FindsTheParts) {
  const WalkCase& c = GetParam();
  auto db = mailcap_from(dir, c.mailcap);
  auto engine = engine_over(dir, c.message, db);
  EXPECT_EQ(summarise(mime::HandleMessage(engine)), c.parts);
}

INSTANTIATE_TEST_SUITE_P(Cases, WalkTableTest, ::testing::ValuesIn(walk_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MessageWalkTest, PartsCarryTheirHeaderTextAndEncoding) {
  auto db = mailcap_from(dir, kTextOnly);
  auto engine = engine_over(dir,
                            "Content-Type: multipart/mixed; boundary=b\n\n--b\r\n"
                            "Content-Transfer-Encoding: BASE64\r\n\r\nQUJD\r\n--b--\r\n",
                            db);
  auto& parts = mime::HandleMessage(engine);
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0].encoding_code, 1);
  EXPECT_EQ(parts[0].header_text, "MM_HEADERS=\nContent-Transfer-Encoding: BASE64\n");
  EXPECT_EQ(parts[0].file_name, dir.file("msg.eml"));
}

using MessageWalkDeathTest = MessageWalkTest;

TEST_F(MessageWalkDeathTest, BrokenMessagesEndThroughFatalError) {
  auto db = mailcap_from(dir, kTextOnly);
  const char* broken[] = {
      "Subject: no end of headers\n",
      "Content-Type: multipart/mixed; boundary=b\n\n--b\n\npart\n",  // never closed
      "Content-Type: multipart/mixed; boundary=b\n\nno delimiter at all\n",
  };
  for (const char* msg : broken) {
    auto engine = engine_over(dir, msg, db);
    EXPECT_EXIT(mime::HandleMessage(engine), ::testing::ExitedWithCode(1),
                "Could not find end of mail headers")
        << msg;
  }
}

TEST_F(MessageWalkDeathTest, DeepNestingEndsThroughFatalError) {
  auto db = mailcap_from(dir, kTextOnly);
  std::string msg;
  for (int i = 0; i < 5000; ++i) msg += "Content-Type: message/rfc822\n\n";
  msg += "\nend\n";
  auto engine = engine_over(dir, msg, db);
  EXPECT_EXIT(mime::HandleMessage(engine), ::testing::ExitedWithCode(1), "nested too deeply");
}

// The corpus against an independent account of the same files (corpus_parts.py, on Python's
// email package): parts, numbers, modes, offsets and the decoded bytes of every part.
class CorpusWalkTest : public MessageWalkTest, public ::testing::WithParamInterface<std::string> {};

std::string hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out.empty() ? "-" : out;
}

TEST_P(CorpusWalkTest, AgreesWithPythonEmail) {
  ORV_REQUIRE_CORPUS();
  std::string path = orv_test::corpus_dir() + "/mime/" + GetParam();
  std::string expected = mime_test::run_capture("python3 " MIME_TEST_DIR "/corpus_parts.py '" +
                                                path + "' 2>&1");
  ASSERT_FALSE(expected.empty());
  auto db = mailcap_from(dir,
                         "text/plain; cat %s\ntext/*; cat %s\nimage/*; xv %s\n"
                         "audio/*; play %s\nvideo/*; mpv %s\napplication/*; od %s\n");
  mime::Tarvo engine(&db);
  ASSERT_TRUE(engine.open_input(path));
  if (expected == "FATAL\n") {
    EXPECT_EXIT(mime::HandleMessage(engine), ::testing::ExitedWithCode(1),
                "Could not find end of mail headers");
    return;
  }
  std::ostringstream got;
  for (const mime::BodyPart& part : mime::HandleMessage(engine)) {
    mime::Tarvo player(&db);
    ASSERT_TRUE(mime::open_part_input(player, part));
    std::string out = dir.file("part.out");
    mime::write_part_file(player, part, out);
    got << part.document_number << " " << part.part_number << " " << part.mode << " "
        << part.start << " " << part.end << " " << hex(orv_test::read_file(out)) << "\n";
  }
  EXPECT_EQ(got.str(), expected);
}

std::vector<std::string> corpus_messages() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(ORV_CORPUS_DIR "/mime", ec))
    if (e.path().extension() == ".eml") names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  if (names.empty()) names.push_back("missing.eml");  // skips through ORV_REQUIRE_CORPUS
  return names;
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusWalkTest, ::testing::ValuesIn(corpus_messages()),
                         [](const auto& info) {
                           std::string n = info.param;
                           for (char& c : n)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

}  // namespace
