#include "mime/part_label.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "mime/message_walk.h"
#include "mime_test_support.h"
#include "platform/text/utf8.h"

namespace {

TEST(PartLabel, ParameterValues) {
  struct Row {
    const char* header;
    const char* name;
    const char* expected;
  } rows[] = {
      {"attachment; filename=\"a b.pdf\"", "filename", "a b.pdf"},
      {"attachment; FILENAME=plain.txt ", "filename", "plain.txt"},
      {"attachment; filename=\"quo\\\"te;d.txt\"", "filename", "quo\"te;d.txt"},
      // RFC 2231: charset and language, percent escapes.
      {"attachment; filename*=iso-8859-1'fr'caf%E9.txt", "filename", "caf\xc3\xa9.txt"},
      {"attachment; filename*=UTF-8''%E2%82%AC.pdf", "filename", "\xe2\x82\xac.pdf"},
      // Continuations in any order, encoded and plain sections mixed; a gap ends the value.
      {"attachment; filename*1=\"-two\"; filename*0*=UTF-8''%C3%A4one; filename*2*=%21", "filename",
       "\xc3\xa4one-two!"},
      {"attachment; filename*0=a; filename*2=c", "filename", "a"},
      // The extended form wins over the plain one, as RFC 2231 readers take it.
      {"attachment; filename=old.txt; filename*=UTF-8''new.txt", "filename", "new.txt"},
      // RFC 2047 inside a quoted value, as senders write it.
      {"image/png; name=\"=?UTF-8?B?R3LDvMOfZS5wbmc=?=\"", "name",
       "Gr\xc3\xbc\xc3\x9f"
       "e.png"},
      {"image/png; name=\"=?ISO-8859-1?Q?caf=E9?=.png\"", "name", "caf\xc3\xa9.png"},
      // Bytes that are no UTF-8 come out as U+FFFD, not raw.
      {"attachment; filename=\"caf\xe9.txt\"", "filename", "caf\xef\xbf\xbd.txt"},
      {"attachment", "filename", ""},
      {"attachment; filenames=x", "filename", ""},
  };
  for (const Row& r : rows)
    EXPECT_EQ(mime::decoded_parameter(r.header, r.name), r.expected) << r.header;
}

TEST(PartLabel, SizesAsMailReadersPrintThem) {
  struct Row {
    int64_t bytes;
    const char* shown;
  } rows[] = {{0, "0.1K"},       {102, "0.1K"},    {300, "0.3K"},     {10188, "9.9K"},
              {10189, "10K"},    {524288, "512K"}, {1048576, "1.0M"}, {1572864, "1.5M"},
              {20971520, "20M"}, {-1, "?"}};
  for (const Row& r : rows) EXPECT_EQ(mime::pretty_size(r.bytes), r.shown) << r.bytes;
}

TEST(PartLabel, TheLineFitsItsWidth) {
  mime::PartLabel pdf{"invoice-2026-01.pdf", "application/pdf", "base64", 300};
  EXPECT_EQ(mime::label_text(pdf, 68), "invoice-2026-01.pdf [application/pdf, base64, 0.3K]");
  // Too long: the name gives way in its middle and keeps its extension.
  EXPECT_EQ(mime::label_text(pdf, 44), "invoi~01.pdf [application/pdf, base64, 0.3K]");
  mime::PartLabel wide{
      "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe8\xb3\x87\xe6\x96\x99"
      ".txt",
      "text/plain", "8bit", 2048};
  // Wide characters count two columns, and are never cut in half.
  std::string line = mime::label_text(wide, 36);
  EXPECT_EQ(line, "\xe6\x97\xa5\xe6\x9c\xac~.txt [text/plain, 8bit, 2.0K]");
  EXPECT_LE(platform::text::text_width(line), 36) << line;
  // A control character in a name is not sent to the terminal.
  mime::PartLabel escape{"a\x1b[2Jb", "text/plain", "7bit", 1};
  EXPECT_EQ(mime::label_text(escape, 74), "a?[2Jb [text/plain, 7bit, 0.1K]");
  mime::PartLabel none{"", "text/plain", "7bit", 5};
  EXPECT_EQ(mime::label_text(none, 74), "[text/plain, 7bit, 0.1K]");
}

// The parts list against Python's email package: each part's type and file name.
const char* kMailcap =
    "text/plain; cat %s\ntext/*; cat %s\nimage/*; xv %s\n"
    "audio/*; play %s\nvideo/*; mpv %s\napplication/*; od %s\n";

std::string engine_account(const std::string& path) {
  orv_test::ScratchDir dir;
  auto db = mime_test::mailcap_from(dir, kMailcap);
  mime::Tarvo engine(&db);
  EXPECT_TRUE(engine.open_input(path));
  std::ostringstream out;
  bool first = true;
  for (const mime::BodyPart& part : mime::walk_message(engine)) {
    mime::PartLabel label = mime::label_of(part);
    out << (first ? "" : "\n") << label.type << "\t" << label.name;
    first = false;
  }
  return out.str() + "\n";
}

class PartNamesTest : public ::testing::TestWithParam<std::string> {};

TEST_P(PartNamesTest, AgreeWithPythonEmail) {
  const std::string& path = GetParam();
  if (path.empty()) {
    ORV_REQUIRE_CORPUS();
    GTEST_SKIP() << "no messages";
  }
  std::string python =
      mime_test::run_capture("python3 " MIME_TEST_DIR "/part_names.py '" + path + "'");
  ASSERT_FALSE(python.empty()) << path;
  if (python.starts_with("SKIP")) GTEST_SKIP() << python;
  EXPECT_EQ(engine_account(path), python) << path;
}

std::vector<std::string> messages_in(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec))
    if (e.path().extension() == ".eml") names.push_back(e.path().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string test_name(const ::testing::TestParamInfo<std::string>& info) {
  std::string n = std::filesystem::path(info.param).stem().string();
  for (char& c : n)
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  return n.empty() ? "none" : n;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, PartNamesTest,
                         ::testing::ValuesIn(messages_in(MIME_TEST_DIR "/messages")), test_name);

std::vector<std::string> corpus_messages() {
  std::vector<std::string> names = messages_in(ORV_CORPUS_DIR "/mime");
  if (names.empty()) names.push_back("");  // skips through ORV_REQUIRE_CORPUS
  return names;
}

INSTANTIATE_TEST_SUITE_P(Corpus, PartNamesTest, ::testing::ValuesIn(corpus_messages()), test_name);

}  // namespace
