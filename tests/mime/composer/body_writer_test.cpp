/*
 * Composes message bodies from small files in a scratch directory and compares the bytes that
 * reach the output file with the expected text. The fixture's mailcap must hold an entry for a
 * part's type, since a type without one is refused; tests that need other types replace it before
 * composing. Parts are put on disk first, then composed with a fixed number and random text so
 * that boundaries are predictable, and the output is read back whole. The line-end switch and the
 * locale are shared by the process, so the fixture sets them before a test and resets them after
 * it.
 */
#include "mime/composer/body_writer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "mime/mailcap_database.h"
#include "mime/temp_files.h"
#include "platform/fs/dos_file.h"
#include "tests/mime/mime_test_support.h"
#include "tests/support/test_support.h"

namespace {

// Collects six bits per character and takes out a byte as soon as eight are there. Characters
// outside the alphabet, such as "=" and line ends, are skipped, and bits left over at the end are
// dropped. "QQ==" gives 16 and 16: 12 bits holding 1040, shifted right by 4 is 65, the letter A,
// with 4 bits unused.
std::string base64_decoded(const std::string& text) {
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  int bits = 0, value = 0;
  for (char c : text) {
    size_t v = alphabet.find(c);
    if (v == std::string::npos) continue;
    // Old high bits stay in the value; the mask below cuts them off when a byte is taken.
    value = (value << 6) | int(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += char((value >> bits) & 0xFF);
    }
  }
  return out;
}

using mime::composer::BodyResult;
using mime::composer::ComposeItem;
using mime::composer::Subtype;
using mime::composer::write_mime_body;

class BodyWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("LC_ALL", "C", 1);  // a locale that names no 8-bit charset
    // Expected texts here use a bare LF, so the switch must be off whatever ran before.
    platform::set_text_crlf(false);
    db = mime_test::mailcap_from(dir, "text/plain; cat %s\nimage/gif; xv %s\ntext/html; w3m %s\n");
  }
  // Runs after a failed ASSERT too, so the CR LF test cannot change the line ends of the tests
  // that follow.
  void TearDown() override {
    platform::set_text_crlf(false);
    ::unsetenv("LC_ALL");
  }

  // Puts the bytes on disk and returns the part without a working copy, so the file itself is what
  // gets sent. Using a name again overwrites the earlier file.
  ComposeItem item(const std::string& name, const std::string& bytes, const std::string& type) {
    orv_test::write_file(dir.file(name), bytes);
    return {dir.file(name), type, std::nullopt};
  }
  // The fixed 1000 and random text make the boundary BoundaryMarker1000_Rnd12345. Tests that need
  // another boundary or a mime.types file call write_mime_body themselves.
  BodyResult write(const std::vector<ComposeItem>& items, Subtype subtype = Subtype::mixed) {
    return write_mime_body(items, subtype, db, out(), 1000, [](size_t) { return "Rnd12345"; });
  }
  std::string out() const { return dir.file("out.txt"); }
  std::string written() const { return orv_test::read_file(out()); }

  orv_test::ScratchDir dir;
  mime::MailcapDatabase db;
};

// A lone part has no multipart header or boundary, and no line break is added to text that ends
// without one.
TEST_F(BodyWriterTest, OneTextPartIsItsHeaderLinesAndTheTextAsItStands) {
  ASSERT_EQ(write({item("a.txt", "hello\nworld", "text/plain")}).status, BodyResult::written);
  EXPECT_EQ(written(),
            "MIME-Version: 1.0\nContent-Type: text/plain\nContent-Transfer-Encoding: 7bit\n"
            "Content-Disposition: inline; filename=\"a.txt\"\n\nhello\nworld");
}

TEST_F(BodyWriterTest, OneImageGoesInBase64LinesOf72) {
  std::string bytes;
  // The values pass 255 from i = 37 on (259 becomes 3), so bytes above 127 are encoded too. The
  // first six, 0 7 14 21 28 35, give the "AAcOFRwj" checked below.
  for (int i = 0; i < 100; ++i) bytes += char(i * 7);
  ASSERT_EQ(write({item("p.gif", bytes, "image/gif")}).status, BodyResult::written);
  std::string text = written();
  const std::string head =
      "MIME-Version: 1.0\nContent-Type: image/gif\nContent-Transfer-Encoding: base64\n"
      "Content-Disposition: attachment; filename=\"p.gif\"\n\n";
  ASSERT_EQ(text.substr(0, head.size()), head);
  std::string body = text.substr(head.size());
  // 33 whole groups and one partial group make 34 * 4 = 136 characters, split into 72 and 64, with
  // a line break after both lines.
  ASSERT_EQ(body.size(), 72u + 1 + 64 + 1);  // 100 bytes: 136 characters
  EXPECT_EQ(body[72], '\n');
  EXPECT_EQ(body.substr(0, 8), "AAcOFRwj");
  EXPECT_EQ(body.substr(body.size() - 3), "==\n");  // 100 bytes: one byte in the last group
}

// The line break before a delimiter is added to the text, not taken from it: "plain\n" is followed
// by an empty line, while "<p>html</p>" just has its line ended. The three bytes of "GIF" fill one
// base64 group, so there is no padding.
TEST_F(BodyWriterTest, ThreeAlternativesEachWithItsHeaderAndTheClosingDelimiter) {
  std::vector<ComposeItem> items = {item("a.txt", "plain\n", "text/plain"),
                                    item("b.html", "<p>html</p>", "text/html"),
                                    item("c.gif", "GIF", "image/gif")};
  ASSERT_EQ(write(items, Subtype::alternative).status, BodyResult::written);
  const std::string b = "BoundaryMarker1000_Rnd12345";
  EXPECT_EQ(
      written(),
      "MIME-Version: 1.0\nContent-Transfer-Encoding: 7bit\n"
      "Content-Type: multipart/alternative ; boundary=" +
          b +
          "\n\n"
          "--" +
          b +
          "\nMIME-Version: 1.0\nContent-Type: text/plain\n"
          "Content-Transfer-Encoding: 7bit\nContent-Disposition: inline; filename=\"a.txt\"\n\n"
          "plain\n\n"
          "--" +
          b +
          "\nMIME-Version: 1.0\nContent-Type: text/html\n"
          "Content-Transfer-Encoding: 7bit\nContent-Disposition: inline; filename=\"b.html\"\n\n"
          "<p>html</p>\n"
          "--" +
          b +
          "\nMIME-Version: 1.0\nContent-Type: image/gif\n"
          "Content-Transfer-Encoding: base64\n"
          "Content-Disposition: attachment; filename=\"c.gif\"\n\nR0lG\n"
          "--" +
          b + "--\n");
}

// On one line this header would take 47 characters plus a boundary of 14 + 10 + 1 + 30 = 55, or
// 102 in all, and it must be folded. The alternative header in the test above has a boundary of
// 27, comes to 74, and stays on one line. The folded form also has no space before the semicolon.
TEST_F(BodyWriterTest, ALongMultipartTypeLineIsFolded) {
  auto long_random = [](size_t) { return std::string(30, 'r'); };
  ASSERT_EQ(write_mime_body({item("a", "a", "text/plain"), item("b", "b", "text/plain")},
                            Subtype::alternative, db, out(), 1798957355, long_random)
                .status,
            BodyResult::written);
  EXPECT_NE(written().find("Content-Type: multipart/alternative;\n boundary=BoundaryMarker"),
            std::string::npos)
      << written();
}

// The space that ends the searched names is the one before the semicolon in an unfolded line, so
// the subtype is matched to its last letter.
TEST_F(BodyWriterTest, SubtypeNames) {
  for (auto [subtype, name] : {std::pair{Subtype::mixed, "multipart/mixed "},
                               std::pair{Subtype::parallel, "multipart/parallel "},
                               std::pair{Subtype::alternative, "multipart/alternative "}}) {
    ASSERT_EQ(write({item("a", "a", "text/plain"), item("b", "b", "text/plain")}, subtype).status,
              BodyResult::written);
    EXPECT_NE(written().find(name), std::string::npos) << name;
  }
}

// 8-bit text is labelled so, in the part and in the multipart around it; a line too long for
// SMTP sends the text in base64, byte for byte.
TEST_F(BodyWriterTest, TextThatIsNotSevenBitCleanIsLabelledOrEncoded) {
  ASSERT_EQ(write({item("u.txt", "gr\xc3\xbc\xc3\x9f\n", "text/plain")}).status,
            BodyResult::written);
  EXPECT_NE(written().find("Content-Type: text/plain; charset=UTF-8\n"
                           "Content-Transfer-Encoding: 8bit\nContent-Disposition: inline; "
                           "filename=\"u.txt\"\n\ngr\xc3\xbc\xc3\x9f\n"),
            std::string::npos)
      << written();

  // 0xE9 would open a three-byte UTF-8 sequence, but the "t" after it cannot continue one, so the
  // text is not UTF-8.
  ASSERT_EQ(write({item("u.txt", "\xe9t\xe9\n", "text/plain"), item("a.txt", "a\n", "text/plain")})
                .status,
            BodyResult::written);
  std::string text = written();
  // Found at position 0, this is the multipart's own header: one 8-bit part is enough to label the
  // whole body 8bit.
  EXPECT_EQ(text.find("MIME-Version: 1.0\nContent-Transfer-Encoding: 8bit\n"), 0u);
  // Not UTF-8, and the locale names no charset: Latin-1, which every byte is a letter of.
  EXPECT_NE(text.find("Content-Type: text/plain; charset=ISO-8859-1\n"
                      "Content-Transfer-Encoding: 8bit\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\n\n\xe9t\xe9\n"), std::string::npos);
  // The ASCII part keeps its own 7bit label and gets no charset, whatever its neighbour needs.
  EXPECT_NE(text.find("Content-Type: text/plain\nContent-Transfer-Encoding: 7bit\n"),
            std::string::npos);

  // SMTP allows 998 characters before the line end, so 999 is the shortest line that is too long.
  // "eHh4" is the base64 of "xxx".
  ASSERT_EQ(write({item("l.txt", std::string(999, 'x') + "\n", "text/plain")}).status,
            BodyResult::written);
  EXPECT_NE(written().find("Content-Type: text/plain\nContent-Transfer-Encoding: base64\n"
                           "Content-Disposition: inline; filename=\"l.txt\"\n\neHh4"),
            std::string::npos);
}

// Bytes a text line cannot hold travel in base64, so they arrive as they were; a message part
// is never encoded whole.
TEST_F(BodyWriterTest, HowEachKindOfFileTravels) {
  // The fixture's mailcap has no message/rfc822 entry, and without one the part would be refused.
  db = mime_test::mailcap_from(dir, "text/plain; cat %s\nmessage/rfc822; cat %s\n");
  struct Row {
    const char* bytes;
    size_t size;
    const char* type;
    const char* encoding;
  } rows[] = {
      {"a\rb\n", 4, "text/plain", "base64"},           // a bare CR
      {"a\0b\n", 4, "text/plain", "base64"},           // a NUL
      {"line\r\nend\r", 10, "text/plain", "base64"},   // a lone CR at the very end
      {"line\r\nnext\r\n", 12, "text/plain", "7bit"},  // CR LF is a line end
      {"From: a@x\nSubject: s\n\nhi\n", 26, "message/rfc822", "7bit"},
      {"From: a@x\nSubject: s\n\ngr\xc3\xbc\n", 28, "message/rfc822", "8bit"},
  };
  for (const Row& row : rows) {
    // The size is passed because a string built from the pointer alone would end at the NUL:
    // "a\0b\n" would shrink from 4 bytes to 1.
    std::string bytes(row.bytes, row.size);
    ASSERT_EQ(write({item("f", bytes, row.type)}).status, BodyResult::written) << row.bytes;
    std::string text = written();
    EXPECT_NE(text.find(std::string("Content-Transfer-Encoding: ") + row.encoding + "\n"),
              std::string::npos)
        << text;
    if (std::string(row.encoding) == "base64") {
      // The body starts after the first empty line. Decoding it back proves that CR and NUL arrive
      // unchanged, which the label alone would not show.
      std::string encoded = text.substr(text.find("\n\n") + 2);
      std::erase(encoded, '\n');
      EXPECT_EQ(base64_decoded(encoded), bytes) << text;
    }
  }
}

// A wildcard entry names no type a receiver can use: the file's name, then its bytes, tell.
TEST_F(BodyWriterTest, AFileUnderAWildcardEntryGoesWithItsRealTypeAndName) {
  db = mime_test::mailcap_from(dir, "application/*; cat %s\ntext/*; cat %s\n");
  // Passed to write_mime_body below, this maps the extension pdf to its type, so the result does
  // not hang on the system's own table.
  orv_test::write_file(dir.file("mime.types"), "application/pdf\t\t\tpdf\n");
  struct Row {
    const char* name;
    std::string bytes;
    const char* entry;
    const char* header;
  } rows[] = {
      {"report.pdf", "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n", "application/*",
       "Content-Type: application/pdf\nContent-Transfer-Encoding: base64\n"
       "Content-Disposition: attachment; filename=\"report.pdf\"\n"},
      // No extension: libmagic reads the bytes.
      {"scan", "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<<>>\nendobj\n", "application/*",
       "Content-Type: application/pdf\n"},
      // What libmagic finds is no application: the safe default of the entry's kind.
      {"picture",
       std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x02\0\0\0", 29),
       "application/*", "Content-Type: application/octet-stream\n"},
      {"notes", "just words\n", "text/*", "Content-Type: text/plain\n"},
      {"\xc3\xa9t\xc3\xa9 \"1\".pdf", "%PDF-1.4\n", "application/*",
       "Content-Disposition: attachment; filename*=UTF-8''%C3%A9t%C3%A9%20%221%22.pdf\n"},
      {"say \"hi\".bin", "\x01\x02", "application/*",
       "Content-Disposition: attachment; filename=\"say \\\"hi\\\".bin\"\n"},
  };
  // The name rows show both forms of the file name. In an ASCII name a quote gets a backslash; a
  // name with other letters goes percent-encoded as UTF-8, where a space becomes %20 and a quote
  // %22.
  for (const Row& row : rows) {
    ComposeItem it = item(row.name, row.bytes, row.entry);
    ASSERT_EQ(write_mime_body(
                  {it}, Subtype::mixed, db, out(), 1000, [](size_t) { return "R"; },
                  dir.file("mime.types"))
                  .status,
              BodyResult::written);
    EXPECT_NE(written().find(row.header), std::string::npos) << row.name << "\n" << written();
    // The wildcard must not show up anywhere in the output. Base64 text cannot match by chance, as
    // its alphabet has no "*".
    EXPECT_EQ(written().find("/*"), std::string::npos) << written();
  }
}

TEST_F(BodyWriterTest, ATextEndingWithoutLineBreakDoesNotRunIntoTheDelimiter) {
  ASSERT_EQ(write({item("a", "no end", "text/plain"), item("e", "", "image/gif")}).status,
            BodyResult::written);
  // Holds the leading dashes too, so adding "--" gives the closing delimiter.
  const std::string b = "--BoundaryMarker1000_Rnd12345";
  std::string text = written();
  EXPECT_NE(text.find("\n\nno end\n" + b + "\n"), std::string::npos) << text;
  // An empty base64 part still has its empty line before the next delimiter.
  EXPECT_NE(text.find("filename=\"e\"\n\n\n" + b + "--\n"), std::string::npos) << text;
}

TEST_F(BodyWriterTest, ABoundaryLikeLineInATextPartGetsAnotherBoundary) {
  // The first candidate stands in one part as a full delimiter line, the second in the other part
  // without its dashes. Both must be turned down.
  std::vector<ComposeItem> items = {item("a", "x\n--BoundaryMarker1000_first\n", "text/plain"),
                                    item("b", "BoundaryMarker1000_second\n", "text/plain")};
  int made = 0;
  auto random = [&](size_t) { return ++made == 1 ? "first" : made == 2 ? "second" : "third"; };
  ASSERT_EQ(write_mime_body(items, Subtype::mixed, db, out(), 1000, random).status,
            BodyResult::written);
  // Two candidates refused and the third taken: the search goes through both parts and stops at
  // the first boundary that is free.
  EXPECT_EQ(made, 3);
  std::string text = written();
  EXPECT_NE(text.find("boundary=BoundaryMarker1000_third\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n--BoundaryMarker1000_third--\n"), std::string::npos) << text;
}

TEST_F(BodyWriterTest, TheEditedCopyIsWhatGoesOut) {
  ComposeItem edited = item("a.txt", "original\n", "text/plain");
  orv_test::write_file(dir.file("copy.txt"), "edited\n");
  // The part still names a.txt, whose contents stay "original"; the bytes must come from the copy.
  edited.working_copy = dir.file("copy.txt");
  ASSERT_EQ(write({edited}).status, BodyResult::written);
  EXPECT_EQ(written().substr(written().find("\n\n") + 2), "edited\n");
}

// The reader's message file, holding the text of a reply, attached to the body written over it.
TEST_F(BodyWriterTest, TheOutputFileItselfCanBeAPart) {
  // Has to come before composing: the copy of the part takes its name from here, and this places
  // it in the scratch directory. Without a copy, opening the output for writing would empty the
  // part before it was read.
  mime::temp_names().init(dir.file(""));
  orv_test::write_file(out(), "> quoted text\n");
  ASSERT_EQ(write({{out(), "text/plain", std::nullopt}, item("p.gif", "GIF", "image/gif")}).status,
            BodyResult::written);
  EXPECT_NE(written().find("7bit\n\n> quoted text\n\n--"), std::string::npos) << written();
  EXPECT_FALSE(std::filesystem::exists(dir.file("tarvt000")));  // the copy read from is gone
}

// The bad part comes after a good one in the missing-file case, so inputs must be checked before
// the output is opened. The result's name tells what was refused: a path for a file, the type for
// a missing mailcap entry.
TEST_F(BodyWriterTest, RefusalsLeaveTheOutputAsItWas) {
  orv_test::write_file(out(), "kept");
  EXPECT_EQ(write({}).status, BodyResult::no_items);
  BodyResult missing =
      write({item("a", "a", "text/plain"), {dir.file("gone.gif"), "image/gif", std::nullopt}});
  EXPECT_EQ(missing.status, BodyResult::cannot_open_input);
  EXPECT_EQ(missing.name, dir.file("gone.gif"));
  BodyResult unknown = write({item("a", "a", "audio/basic")});
  EXPECT_EQ(unknown.status, BodyResult::no_entry);
  EXPECT_EQ(unknown.name, "audio/basic");
  // One look after three refusals is enough, since any of them writing to the file would have
  // changed it.
  EXPECT_EQ(written(), "kept");

  BodyResult no_dir = write_mime_body({item("a", "a", "text/plain")}, Subtype::mixed, db,
                                      dir.file("no/such/dir/out"), 1);
  EXPECT_EQ(no_dir.status, BodyResult::cannot_open_output);
  EXPECT_EQ(no_dir.name, dir.file("no/such/dir/out"));
}

TEST_F(BodyWriterTest, WithTheCrLfSwitchEveryLineEndsInCrLf) {
  platform::set_text_crlf(true);
  // 60 bytes make 80 base64 characters, so the body has two lines, 72 and 8, and the last line end
  // checked below is that of the short one.
  ASSERT_EQ(write({item("a.gif", std::string(60, 'x'), "image/gif")}).status, BodyResult::written);
  std::string text = written();
  EXPECT_EQ(text.find("MIME-Version: 1.0\r\nContent-Type: image/gif\r\n"), 0u);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  EXPECT_EQ(text.find("x\n"), std::string::npos);
}

}  // namespace
