#include "reader/core/line_ends.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv {
namespace {

std::string relined(const std::string& lines, std::string_view line_end) {
  std::string to(reline_room(lines.size(), line_end.size()), '#');
  char* end = reline(lines, line_end, to.data());
  to.resize(size_t(end - to.data()));
  return to;
}

struct RelineCase {
  const char* name;
  std::string lines;
  std::string crlf, lf;  // expected with line end "\r\n", with "\n"
};

TEST(Reline, GivesEachLineTheNewLineEnd) {
  std::string a15(15, 'a'), a16(16, 'a'), a31(31, 'a');
  const std::vector<RelineCase> cases = {
      {"one short line", "abc\n", "abc\r\n", "abc\n"},
      {"CR LF kept as it is", "abc\r\n", "abc\r\n", "abc\n"},
      {"every carriage return before the feed goes", "abc\r\r\r\n", "abc\r\n", "abc\n"},
      {"a carriage return inside a line stays", "a\rb\n", "a\rb\r\n", "a\rb\n"},
      {"empty lines and lines of carriage returns", "\n\r\n\r\r\n", "\r\n\r\n\r\n", "\n\n\n"},
      {"feed as the last byte of sixteen", a15 + "\n" + a15 + "\n", a15 + "\r\n" + a15 + "\r\n",
       a15 + "\n" + a15 + "\n"},
      {"feed as the first byte after sixteen", a16 + "\n" + a16 + "\n", a16 + "\r\n" + a16 + "\r\n",
       a16 + "\n" + a16 + "\n"},
      {"carriage return and feed on both sides of sixteen", a15 + "\r\n" + a31 + "\r\r\n",
       a15 + "\r\n" + a31 + "\r\n", a15 + "\n" + a31 + "\n"},
      {"many feeds in sixteen bytes", "a\nb\n\nc\r\nd\ne\nf\ng\nh\n",
       "a\r\nb\r\n\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\n", "a\nb\n\nc\nd\ne\nf\ng\nh\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(relined(c.lines, "\r\n"), c.crlf);
    EXPECT_EQ(relined(c.lines, "\n"), c.lf);
  }
}

// Lines of every length up to 70 in every mix of line ends, against the rule read one line at
// a time.
TEST(Reline, AgreesWithTheRuleLineByLine) {
  const char* ends[] = {"\n", "\r\n", "\r\r\n"};
  std::string lines, expected_crlf, expected_lf;
  for (int length = 0; length <= 70; ++length) {
    for (int e = 0; e < 3; ++e) {
      std::string content(size_t(length), char('a' + (length + e) % 26));
      if (length > 2) content[size_t(length) / 2] = '\r';
      lines += content + ends[(length + e) % 3];
      expected_crlf += content + "\r\n";
      expected_lf += content + "\n";
    }
  }
  EXPECT_EQ(relined(lines, "\r\n"), expected_crlf);
  EXPECT_EQ(relined(lines, "\n"), expected_lf);
}

// The private copy of the incoming mailbox: runs of lines without a CR before the feed, the
// last possibly cut short, in a buffer of just the text and one byte per line feed (the
// sanitizer build sees a store past it). Line feeds at every place around the sixteen-byte
// steps, runs of them, text after the last.
TEST(Reline, FitsTheTextAndOneBytePerFeedWithCrLf) {
  for (size_t length = 0; length < 70; ++length) {
    for (size_t step = 1; step < 20; ++step) {
      std::string text, expected;
      for (size_t i = 0; i < length; ++i) {
        char c = (i % step == step - 1) ? '\n' : char('a' + i % 26);
        text += c;
        expected += c == '\n' ? "\r\n" : std::string(1, c);
      }
      std::vector<char> to(expected.size());
      char* end = reline(text, "\r\n", to.data());
      ASSERT_EQ(std::string(to.data(), size_t(end - to.data())), expected)
          << "length " << length << " step " << step;
    }
  }
}

}  // namespace
}  // namespace orv
