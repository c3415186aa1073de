#include "common/body_text.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

// Feeds the raw lines one at a time and then calls finish(), which may still add to the same
// output.
std::vector<std::string> decode(std::string_view type, std::string_view encoding,
                                const std::vector<std::string>& raw) {
  BodyText body(type, encoding);
  std::vector<std::string> lines;
  for (const std::string& line : raw) body.line(line, lines);
  body.finish(lines);
  return lines;
}

// The quoted name a;b\"c shows that a semicolon inside quotes does not end a parameter and that a
// backslash keeps the quote after it as text. A missing parameter gives an empty string.
TEST(BodyText, Parameters) {
  struct Row {
    const char* value;
    const char* name;
    const char* expected;
  } rows[] = {
      {"text/plain; charset=iso-8859-1", "charset", "iso-8859-1"},
      {"text/plain; CHARSET=\"UTF-8\"; format=flowed", "charset", "UTF-8"},
      {"text/plain; format=flowed; charset=koi8-r", "charset", "koi8-r"},
      {"text/plain; name=\"a;b\\\"c\"; charset=x", "charset", "x"},
      {"text/plain; name=\"a;b\\\"c\"", "name", "a;b\"c"},
      {"text/plain", "charset", ""},
      {"text/plain; ; charset = us-ascii ", "charset", "us-ascii"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(header_parameter(row.value, row.name), row.expected) << row.value;
  EXPECT_EQ(content_type_only(" Text/Plain ; charset=x"), "text/plain");
}

TEST(BodyText, QuotedPrintableUtf8) {
  // =C3=BC is two bytes but one letter, ü. The "=" at the end of the first raw line joins it to
  // "chen", so three raw lines give two text lines, and =46 is the F of "From".
  EXPECT_EQ(decode("text/plain; charset=utf-8", "quoted-printable",
                   {"Gr=C3=BC=C3=9Fe aus M=C3=BCn=", "chen", "=46rom here"}),
            (std::vector<std::string>{"Grüße aus München", "From here"}));
}

TEST(BodyText, Base64Latin1WithLinesAcrossRawLines) {
  // "Caf\xe9\r\nna\xefve\r\n" in ISO-8859-1, cut into raw lines that split the text lines.
  EXPECT_EQ(decode("text/plain; charset=ISO-8859-1", "base64", {"Q2Fm", "6Q0KbmHvdmUNCg=="}),
            (std::vector<std::string>{"Café", "naïve"}));
}

TEST(BodyText, EightBitWindows1252AndAnUnendedLastLine) {
  // Bytes 93 and 94 are the curly quotes of windows-1252, which become U+201C and U+201D.
  EXPECT_EQ(decode("text/plain; charset=windows-1252", "8bit", {"\x93hi\x94", "last"}),
            (std::vector<std::string>{"\u201chi\u201d", "last"}));
}

TEST(BodyText, BytesNotValidInTheirCharsetShowAsReplacementCharacters) {
  EXPECT_EQ(decode("text/plain; charset=utf-8", "quoted-printable", {"ok=FF=C3", "x=E2=82"}),
            (std::vector<std::string>{"ok\xEF\xBF\xBD\xEF\xBF\xBD", "x\xEF\xBF\xBD"}));
  EXPECT_EQ(decode("text/plain; charset=us-ascii", "base64", {"bmHvdmU="}),
            (std::vector<std::string>{"na\xEF\xBF\xBDve"}));
  // UTF-7 in base64 whose lines cut its shifted runs: the same text as the whole.
  EXPECT_EQ(decode("text/plain; charset=utf-7", "base64", {"SGkgK0FP", "UUE5Z0Q4LSE="}),
            (std::vector<std::string>{"Hi äöü!"}));
}

TEST(BodyText, WhatIsLeftAlone) {
  EXPECT_FALSE(BodyText("text/plain; charset=utf-8", "8bit").changes_text());
  EXPECT_FALSE(BodyText("", "").changes_text());
  EXPECT_FALSE(BodyText("text/html; charset=iso-8859-1", "quoted-printable").changes_text());
  EXPECT_FALSE(BodyText("multipart/mixed", "base64").changes_text());
  EXPECT_TRUE(BodyText("", "quoted-printable").changes_text());  // no type is text/plain
  // An unknown character set: the transfer encoding is still undone, the text read as UTF-8.
  EXPECT_EQ(decode("text/plain; charset=x-unknown", "quoted-printable", {"a=E9", "=C3=A4"}),
            (std::vector<std::string>{"a\xEF\xBF\xBD", "ä"}));
}

}  // namespace
}  // namespace orv
