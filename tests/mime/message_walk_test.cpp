/*
 * Checks how a message is split into parts: their numbers, modes, byte offsets, headers and
 * decoded data. Small messages written in the code are compared with offsets counted by hand,
 * while message files are compared with the account of a separate Python script. In both cases a
 * mailcap decides what becomes a part, so results depend on the entries as well as on the message.
 * Input that ends early should leave the parts found so far and a note, whereas a message without
 * an end to its headers, or one nested too deeply, should end the program.
 */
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

// With this one entry, a part of another type can be shown only as text, headers included.
const char* kTextOnly = "text/plain; cat %s\n";

// The comparable core of a body part: equality lets whole lists be checked at once, and the stream
// operator makes a mismatch readable.
struct PartSummary {
  std::string number;  // "doc.part mode"
  // Byte offsets into the file the part is read from, with end exclusive. An end of -1 means the
  // part runs to the end of the input.
  int64_t start, end;
  bool operator==(const PartSummary&) const = default;
};
std::ostream& operator<<(std::ostream& os, const PartSummary& p) {
  return os << p.number << " [" << p.start << "," << p.end << ")";
}

std::vector<PartSummary> summarise(const std::vector<mime::BodyPart>& parts) {
  std::vector<PartSummary> out;
  for (const mime::BodyPart& p : parts)
    out.push_back(
        {std::to_string(p.document_number) + "." + std::to_string(p.part_number) + " " + p.mode,
         p.start, p.end});
  return out;
}

class MessageWalkTest : public ::testing::Test {
 protected:
  // The walk may create working files, so the name source needs a directory before the first
  // engine runs.
  void SetUp() override { mime::temp_names().init(dir.path()); }
  orv_test::ScratchDir dir;
};

TEST_F(MessageWalkTest, SingleTextMessageRunsToTheEnd) {
  auto db = mailcap_from(dir, kTextOnly);
  std::string msg = "Subject: x\n\nhello\n";
  auto engine = engine_over(dir, msg, db);
  auto& parts = mime::walk_message(engine);
  ASSERT_EQ(parts.size(), 1u);
  // The subject line takes 11 bytes and the blank line one more, so the body starts at 12.
  EXPECT_EQ(summarise(parts)[0], (PartSummary{"1.1 M", 12, -1}));
  // The header text begins with a marker line of its own and leaves out the blank line that ends
  // the block.
  EXPECT_EQ(parts[0].header_text, "MM_HEADERS=\nSubject: x\n");
  EXPECT_EQ(parts[0].entry.type, "text/plain");
}

// Offsets below are written from reading the messages: start is the first body byte, end the
// line break before the delimiter line that ends the body (the line break belongs to it).
struct WalkCase {
  const char* name;
  const char* mailcap;
  std::string message;
  std::vector<PartSummary> parts;
};

// GoogleTest calls this to print a parameter; without it, a failure would dump the raw contents of
// the struct.
void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

// When a message is edited, the offsets after the change move too, both in the notes beside the
// strings and in the expected lists below.
std::vector<WalkCase> walk_cases() {
  // The text after the closing line holds another delimiter and a would-be part, which must be
  // ignored: once a multipart is closed, its boundary no longer counts.
  std::string three =
      "Content-Type: multipart/mixed; boundary=b\n\n"  // 0..43
      "preamble\n"                                     // 43..52
      "--b\n"                                          // 52..56
      "\nA\n"                                          // 56: body 57..58
      "--b\n"                                          // 59
      "\nB\n"                                          // 63: body 64..65
      "--b  \n"                                        // 66: trailing spaces: not closing
      "\nC\n"                                          // 72: body 73..74
      "--b--\r\n"                                      // 75: closing with CR LF
      "epilogue\n--b\n\nnot a part\n";
  // The inner parts carry on the numbering as 1.2 and 1.3, and the document number rises only
  // after the inner multipart has closed, so "last" becomes 2.1 and not 1.4.
  std::string nested =
      "Content-Type: multipart/mixed; boundary=out\n\n"  // 0..45
      "--out\n"                                          // 45..51
      "\nfirst\n"                                        // 51: body 52..57
      "--out\n"                                          // 58..64
      "Content-Type: message/rfc822\n\n"                 // 64..94
      "Content-Type: multipart/mixed; boundary=in\n\n"   // 94..138
      "--in\n"                                           // 138..143
      "\ni1\n"                                           // 143: body 144..146
      "--in\n"                                           // 147..152
      "\ni2\n"                                           // 152: body 153..155
      "--in--\n"                                         // 156..163
      "inner epilogue\n"                                 // 163..178
      "--out\n"                                          // 178..184
      "\nlast\n"                                         // 184: body 185..189
      "--out--\n";                                       // 190
  std::string parallel =
      "Content-Type: multipart/parallel; boundary=p\n\n"  // 0..46
      "--p\n\nx\n--p\n\ny\n--p-- \t\n";                   // bodies 51..52, 58..59; padded close
  std::string alternative =
      "Content-Type: multipart/alternative; boundary=a\n\n"  // 0..49
      "--a\n\nx\n--a--\n";                                   // body 54..55
  // No entry matches this type. With a text/plain entry the part is shown from its header block,
  // so it starts at 47 and not at the body's 80. Without such an entry it is dropped.
  std::string unknown =
      "Content-Type: multipart/mixed; boundary=b\n\n"  // 0..43
      "--b\n"                                          // 43..47
      "Content-Type: application/x-odd\n\n"            // 47..80
      "data\n"                                         // 80..84
      "--b--\n";
  // Inside a digest, a part without a type counts as a message. The first part therefore starts
  // after the inner header block, at 63 and not at 49, while the second states text/plain and is
  // taken as it is.
  std::string digest =
      "Content-Type: multipart/digest; boundary=d\n\n"  // 0..44
      "--d\n"                                           // 44..48
      "\n"                                              // 48: empty block: message/rfc822
      "Subject: one\n\n"                                // 49..63 inner header
      "body one\n"                                      // 63..71
      "--d\n"                                           // 72..76
      "Content-Type: text/plain\n\n"                    // 76..102
      "plain\n"                                         // 102..107
      "--d--\n";
  // The boundary holds a semicolon inside quotes, so the parameter must not be cut there. The tab
  // on the second line marks it as a continuation of the header.
  std::string quoted_boundary =
      "Content-Type: Multipart/Mixed;\n\tboundary=\"x;y\"\n\n"  // 0..48
      "--x;y\n\nz\n--x;y--\n";                                  // body 55..56
  // In the last row an entry matches the multipart itself, so the walk does not go into it: the
  // body from 43 to the end, delimiters included, is a single part.
  return {
      {"ThreeTextParts",
       kTextOnly,
       three,
       {{"1.1 M", 57, 58}, {"1.2 M", 64, 65}, {"1.3 M", 73, 74}}},
      {"NestedMessageTakesTheNextDocumentNumber",
       kTextOnly,
       nested,
       {{"1.1 M", 52, 57}, {"1.2 M", 144, 146}, {"1.3 M", 153, 155}, {"2.1 M", 185, 189}}},
      {"ParallelParts", kTextOnly, parallel, {{"1.1 P", 51, 52}, {"1.2 P", 58, 59}}},
      {"AlternativeParts", kTextOnly, alternative, {{"1.1 A", 54, 55}}},
      {"UnmatchedPartShowsItsHeaders", kTextOnly, unknown, {{"1.1 M", 47, 84}}},
      {"UnmatchedPartWithoutTextEntryIsSkipped", "image/*; xv %s\n", unknown, {}},
      {"DigestPartsAreMessages", kTextOnly, digest, {{"1.1 M", 63, 71}, {"1.2 M", 102, 107}}},
      {"FoldedMixedCaseHeaderWithQuotedBoundary", kTextOnly, quoted_boundary, {{"1.1 M", 55, 56}}},
      {"MultipartWildcardTakesTheWholeBody", "multipart/*; show %s\n", three, {{"1.1 M", 43, -1}}},
  };
}

// Joins the scratch directory and name setup of the walking fixture with a table row as parameter.
class WalkTableTest : public MessageWalkTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(WalkTableTest, FindsTheParts) {
  const WalkCase& c = GetParam();
  auto db = mailcap_from(dir, c.mailcap);
  auto engine = engine_over(dir, c.message, db);
  EXPECT_EQ(summarise(mime::walk_message(engine)), c.parts);
}

// The row's name becomes part of the test name, so it may hold only letters, digits and
// underscores and must be unique.
INSTANTIATE_TEST_SUITE_P(Cases, WalkTableTest, ::testing::ValuesIn(walk_cases()),
                         [](const auto& test) { return std::string(test.param.name); });

// The message mixes line ends: LF in the outer header, CR LF from the first delimiter on. The
// part's header text comes out with LF alone, and the encoding name is recognised in capitals.
TEST_F(MessageWalkTest, PartsCarryTheirHeaderTextAndEncoding) {
  auto db = mailcap_from(dir, kTextOnly);
  auto engine = engine_over(dir,
                            "Content-Type: multipart/mixed; boundary=b\n\n--b\r\n"
                            "Content-Transfer-Encoding: BASE64\r\n\r\nQUJD\r\n--b--\r\n",
                            db);
  auto& parts = mime::walk_message(engine);
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0].encoding, mime::TransferEncoding::base64);
  EXPECT_EQ(parts[0].header_text, "MM_HEADERS=\nContent-Transfer-Encoding: BASE64\n");
  // An ordinary part is read in place from the message file, so it names that file.
  EXPECT_EQ(parts[0].file_name, dir.file("msg.eml"));
}

// Where the input ends inside an open multipart, the parts found so far stay and the message is
// noted as incomplete.
TEST_F(MessageWalkTest, EndOfInputClosesWhatIsOpen) {
  struct Row {
    const char* name;
    std::string message;
    std::vector<PartSummary> parts;
  };
  const std::string head = "Content-Type: multipart/mixed; boundary=b\n\n";  // 0..43
  // An end set by the input differs from one set by a delimiter. "part\n" starts at 48 and ends at
  // 53 when the input stops there, but at 52 when a delimiter line follows, since the line break
  // then belongs to the delimiter.
  const Row rows[] = {
      {"no delimiter at all", head + "no delimiter at all\n", {}},
      {"cut inside a part", head + "--b\n\npart\n", {{"1.1 M", 48, 53}}},
      {"cut inside the next header block",
       head + "--b\n\npart\n--b\nContent-Type: te",
       {{"1.1 M", 48, 52}}},
      {"cut in a line that is no header line: a body begins there",
       head + "--b\n\npart\n--b\nContent-Ty",
       {{"1.1 M", 48, 52}, {"1.2 M", 57, 67}}},
      {"cut in the epilogue of an inner one",
       head + "--b\nContent-Type: multipart/mixed; boundary=c\n\n--c\n\nx\n--c--\n",
       {{"1.1 M", 95, 96}}},
  };
  auto db = mailcap_from(dir, kTextOnly);
  for (const Row& r : rows) {
    auto engine = engine_over(dir, r.message, db);
    EXPECT_EQ(summarise(mime::walk_message(engine)), r.parts) << r.name;
    EXPECT_TRUE(engine.incomplete) << r.name;
    // Each multipart that was opened must also have been left again, even though its closing line
    // never came.
    EXPECT_EQ(engine.position.depth(), 0) << r.name;
  }
}

using MessageWalkDeathTest = MessageWalkTest;

// EXPECT_EXIT runs the walk in a child process, so the exit does not take the test program with it
// and the engine here stays unwalked.
TEST_F(MessageWalkDeathTest, BrokenMessagesEndThroughFatalError) {
  auto db = mailcap_from(dir, kTextOnly);
  // Neither header block is ended by a blank line, once in the message itself and once in an
  // enclosed one. A part header cut off inside a multipart is treated more mildly: it only marks
  // the message as incomplete.
  const char* broken[] = {
      "Subject: no end of headers\n",
      "Content-Type: message/rfc822\n\nSubject: the enclosed one has none either\n",
  };
  for (const char* msg : broken) {
    auto engine = engine_over(dir, msg, db);
    EXPECT_EXIT(mime::walk_message(engine), ::testing::ExitedWithCode(1),
                "Could not find end of mail headers")
        << msg;
  }
}

TEST_F(MessageWalkDeathTest, DeepNestingEndsThroughFatalError) {
  auto db = mailcap_from(dir, kTextOnly);
  std::string msg;
  for (int i = 0; i < 5000; ++i) msg += "Content-Type: message/rfc822\n\n";
  // The blank line gives the innermost message an empty header block and a body, so the depth is
  // what stops the walk and not a missing end of headers.
  msg += "\nend\n";
  auto engine = engine_over(dir, msg, db);
  EXPECT_EXIT(mime::walk_message(engine), ::testing::ExitedWithCode(1), "nested too deeply");
}

// Messages against an independent account of the same files (corpus_parts.py, on Python's
// email package): parts, numbers, modes, offsets, the file each part is read from, the decoded
// bytes of every part, and whether the message was incomplete.
std::string hex(const std::string& bytes) {
  // Going through unsigned char keeps bytes from 0x80 up from turning negative and indexing before
  // the table. Byte 0xE9 gives "e9".
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  // Empty data is written as a dash, so the last column of the account is never blank.
  return out.empty() ? "-" : out;
}

// Covers the common top-level types, so that ordinary parts are matched by an entry. It has none
// for multipart or message: a multipart entry would take the whole body as one part instead of
// letting the walk go into it.
const char* kCorpusMailcap =
    "text/plain; cat %s\ntext/*; cat %s\nimage/*; xv %s\n"
    "audio/*; play %s\nvideo/*; mpv %s\napplication/*; od %s\n";

// Error output is merged into the result, so a script that fails shows its message in the
// comparison.
std::string python_account(const std::string& path) {
  return mime_test::run_capture("python3 " MIME_TEST_DIR "/corpus_parts.py '" + path + "' 2>&1");
}

// The engine's account in the same form; `data_r` gets each part's decoded bytes.
std::string engine_account(mime::MailcapDatabase& db, const std::string& path,
                           const orv_test::ScratchDir& dir,
                           std::vector<std::string>* data_r = nullptr) {
  mime::Tarvo engine(&db);
  EXPECT_TRUE(engine.open_input(path));
  std::ostringstream got;
  // The list belongs to the engine, which therefore has to stay alive throughout the loop.
  for (const mime::BodyPart& part : mime::walk_message(engine)) {
    // A new engine for each part keeps the reading apart from the engine that did the walk.
    mime::Tarvo player(&db);
    EXPECT_TRUE(mime::open_part_input(player, part));
    // The same file is used again for the next part, so it is read back before the loop goes on.
    std::string out = dir.file("part.out");
    mime::write_part_file(player, part, out);
    std::string data = orv_test::read_file(out);
    if (data_r) data_r->push_back(data);
    // The file column holds "-" for a part read from the message itself and "d" for one read from
    // another file. This keeps scratch paths, which differ from run to run, out of the comparison.
    got << part.document_number << " " << part.part_number << " " << part.mode << " "
        << (part.file_name == path ? "-" : "d") << " " << part.start << " " << part.end << " "
        << hex(data) << "\n";
  }
  if (engine.incomplete) got << "incomplete\n";
  return got.str();
}

// Takes the file name of a message in the corpus directory as its parameter.
class CorpusWalkTest : public MessageWalkTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(CorpusWalkTest, AgreesWithPythonEmail) {
  ORV_REQUIRE_CORPUS();
  std::string path = orv_test::corpus_dir() + "/mime/" + GetParam();
  std::string expected = python_account(path);
  ASSERT_FALSE(expected.empty());
  auto db = mailcap_from(dir, kCorpusMailcap);
  // The script reports this word alone for a message whose headers never end. The walk then has to
  // happen in a child process, because it exits.
  if (expected == "FATAL\n") {
    mime::Tarvo engine(&db);
    ASSERT_TRUE(engine.open_input(path));
    EXPECT_EXIT(mime::walk_message(engine), ::testing::ExitedWithCode(1),
                "Could not find end of mail headers");
    return;
  }
  EXPECT_EQ(engine_account(db, path, dir), expected);
}

// Mail that is not quite right, as real mail comes: each message against the independent
// account, and against what a reader of the message sees in it (part numbers, modes, decoded
// data, the incomplete note).
struct OddMessage {
  const char* file;                                        // in tests/mime/messages
  std::vector<std::pair<const char*, std::string>> parts;  // "doc.part mode", decoded data
  bool incomplete;
};

void PrintTo(const OddMessage& m, std::ostream* os) { *os << m.file; }

// The line break before a delimiter is not part of the data, so "first part" has none, while the
// part cut off by the end of the file keeps its own. Where an enclosed message is itself encoded,
// its parts are found in the decoded text and numbered like those of a plain one.
std::vector<OddMessage> odd_messages() {
  return {
      {"cut_multipart.eml",
       {{"1.1 M", "first part"}, {"1.2 M", "second part, and then the message ends\n"}},
       true},
      {"inner_unclosed.eml", {{"1.1 A", "plain"}, {"1.2 A", "<p>html</p>"}}, true},
      {"empty_alternative.eml", {{"1.1 M", "before"}, {"2.1 A", "after"}}, false},
      {"folded_header.eml", {{"1.1 M", "one"}, {"1.2 M", "two"}}, false},
      {"long_boundary.eml", {{"1.1 M", "one"}, {"1.2 M", "two"}}, false},
      {"boundary_prefix.eml",
       {{"1.1 M", "inner one"}, {"1.2 M", "GIF89a"}, {"2.1 M", "outer two"}},
       false},
      {"closing_with_text.eml", {{"1.1 M", "only part"}}, false},
      {"base64_message.eml",
       {{"1.1 M", "see below"},
        {"1.2 M", "inner text"},
        {"1.3 M", "inner data"},
        {"2.1 M", "after it"}},
       false},
      {"quoted_printable_message.eml", {{"1.1 M", "inner caf\xc3\xa9"}}, false},
      {"base64_not_a_message.eml",
       {{"1.1 M", "This is not a message.\n\nIt is only text.\n"}},
       false},
      {"boundary_next_line.eml",
       {{"1.1 M", "-- \na signature-like line"}, {"1.2 M", "second"}},
       false},
      {"header_into_delimiter.eml", {{"1.1 M", ""}, {"1.2 M", "second"}}, false},
      {"delimiter_with_text.eml", {{"1.1 M", "first\n--XyZ.notours"}, {"1.2 M", "second"}}, false},
      {"header_without_blank_line.eml",
       {{"1.1 M",
         "This line begins the body, though no empty line came before it.\n"
         "And: this one is body too."}},
       false},
      {"rfc822_plain_text.eml",
       {{"1.1 M", "see the attachment"},
        {"1.2 M", "This is plain text, not a message at all.\nIt has no header block."}},
       false},
      {"binary_line_break.eml",
       {{"1.1 M", std::string("\x00\x01line one\r\nline two\xff\r\n", 23)},
        {"1.2 M", "caf\xc3\xa9\r\n"}},
       false},
  };
}

class OddMessageTest : public MessageWalkTest, public ::testing::WithParamInterface<OddMessage> {};

// Checks the engine twice: against the script, which covers offsets and files, and against the
// table, which would still catch a mistake that engine and script had in common.
TEST_P(OddMessageTest, OpensAsCurrentReadersShowIt) {
  const OddMessage& m = GetParam();
  std::string path = std::string(MIME_TEST_DIR) + "/messages/" + m.file;
  auto db = mailcap_from(dir, kCorpusMailcap);
  std::vector<std::string> data;
  std::string account = engine_account(db, path, dir, &data);
  EXPECT_EQ(account, python_account(path));

  // The account is plain text, so a second walk supplies the part numbers and the incomplete flag
  // as values.
  mime::Tarvo engine(&db);
  ASSERT_TRUE(engine.open_input(path));
  std::vector<std::pair<std::string, std::string>> seen;
  const std::vector<mime::BodyPart>& parts = mime::walk_message(engine);
  // Stopping at the shorter list avoids indexing past either one; a missing part then shows up as
  // a difference below.
  for (size_t i = 0; i < parts.size() && i < data.size(); ++i)
    seen.emplace_back(summarise(parts)[i].number, data[i]);
  // Turns the C string labels into std::string, so that both lists have the same type and compare
  // by content.
  std::vector<std::pair<std::string, std::string>> expected(m.parts.begin(), m.parts.end());
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(engine.incomplete, m.incomplete);
}

INSTANTIATE_TEST_SUITE_P(Messages, OddMessageTest, ::testing::ValuesIn(odd_messages()),
                         [](const auto& test) {
                           std::string n = test.param.file;
                           // Cuts the name at its first dot, as GoogleTest allows no dots:
                           // "cut_multipart.eml" becomes "cut_multipart".
                           return n.substr(0, n.find('.'));
                         });

// Runs while the tests are being registered, before any fixture exists. The error code overload
// turns a missing directory into an empty list where the other one would throw.
std::vector<std::string> corpus_messages() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(ORV_CORPUS_DIR "/mime", ec))
    if (e.path().extension() == ".eml") names.push_back(e.path().filename().string());
  // Directory order is unspecified, so sorting keeps the order of the tests the same between runs.
  std::sort(names.begin(), names.end());
  if (names.empty()) names.push_back("missing.eml");  // skips through ORV_REQUIRE_CORPUS
  return names;
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusWalkTest, ::testing::ValuesIn(corpus_messages()),
                         [](const auto& test) {
                           std::string n = test.param;
                           // "a-b.eml" becomes "a_b_eml". Two files that differ only in such
                           // characters would get the same test name, which GoogleTest rejects.
                           for (char& c : n)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

}  // namespace
