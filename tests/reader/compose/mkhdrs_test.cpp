#include "reader/compose/mkhdrs.h"

#include <gtest/gtest.h>

#include <string>

namespace orv {
namespace {

// Every length up to two blocks and more, with one byte above 127 at each place in turn: the
// bytes are looked at 32 at a time, and the ones past the last whole block on their own.
TEST(HasEightBit, FindsAHighByteAnywhere) {
  for (size_t length = 0; length <= 70; ++length) {
    std::string text(length, 'a');
    EXPECT_FALSE(has_eight_bit(text)) << length;
    for (size_t at = 0; at < length; ++at) {
      std::string marked = text;
      marked[at] = '\xe9';
      EXPECT_TRUE(has_eight_bit(marked)) << length << " " << at;
      marked[at] = '\x7f';
      EXPECT_FALSE(has_eight_bit(marked)) << length << " " << at;
    }
  }
}

// Every encoded word at most 75 characters, every line of a folded header at most 78.
void expect_within_limits(const std::string& folded) {
  size_t start = 0;
  while (start <= folded.size()) {
    size_t end = folded.find('\n', start);
    if (end == std::string::npos) end = folded.size();
    EXPECT_LE(end - start, 78u) << folded;
    start = end + 1;
  }
  for (size_t at = folded.find("=?"); at != std::string::npos; at = folded.find("=?", at + 2)) {
    size_t close = folded.find("?=", at + 2);
    close = folded.find("?=", folded.find('?', folded.find('?', at + 2) + 1) + 1);
    ASSERT_NE(close, std::string::npos) << folded;
    EXPECT_LE(close + 2 - at, 75u) << folded.substr(at);
    at = close;
  }
}

TEST(EncodeHeaderWords, FromATable) {
  struct Row {
    const char* text;
    const char* encoded;
  } rows[] = {
      {"plain words", "plain words"},
      {"Grüße aus München", "=?UTF-8?Q?Gr=C3=BC=C3=9Fe?= aus =?UTF-8?Q?M=C3=BCnchen?="},
      // Neighbouring words go as one run, the blank inside it.
      {"Jörg Müller", "=?UTF-8?Q?J=C3=B6rg=20M=C3=BCller?="},
      // A text that would read as an encoded word arrives as typed.
      {"=?utf-8?q?x?=", "=?UTF-8?Q?=3D=3Futf-8=3Fq=3Fx=3F=3D?="},
      // The punctuation of comments and lists stays outside.
      {"joe (Jörg), anne", "joe (=?UTF-8?Q?J=C3=B6rg?=), anne"},
      // A quoted name goes as encoded words whole: inside quotes they would never be decoded.
      {"\"Müller, Jörg\" <j@y.example>, anne",
       "=?UTF-8?Q?M=C3=BCller=2C=20J=C3=B6rg?= <j@y.example>, anne"},
      {"\"Bloggs, Joe\" <j@y.example>, Jörg <k@y.example>",
       "\"Bloggs, Joe\" <j@y.example>, =?UTF-8?Q?J=C3=B6rg?= <k@y.example>"},
      {"\"J\\\"ö\\\"\" <j@y.example>", "=?UTF-8?Q?J=22=C3=B6=22?= <j@y.example>"},
      {"a@x.example,\n\tJörg <j@y.example>", "a@x.example,\n\t=?UTF-8?Q?J=C3=B6rg?= <j@y.example>"},
  };
  for (const Row& row : rows) EXPECT_EQ(encode_header_words(row.text), row.encoded) << row.text;
}

// Address lists keep the encoded words they were taken from (a group reply's Cc): those are
// for the receiver to decode, not to see.
TEST(EncodeHeaderWords, AddressListsKeepTheEncodedWordsTheyCarry) {
  EXPECT_EQ(encode_header_words("a@x (=?utf-8?q?J=C3=B6rg?=), Jörg <j@y>", HeaderText::addresses),
            "a@x (=?utf-8?q?J=C3=B6rg?=), =?UTF-8?Q?J=C3=B6rg?= <j@y>");
  EXPECT_EQ(encode_header_words("a@x (=?utf-8?q?J=C3=B6rg?=)", HeaderText::addresses),
            "a@x (=?utf-8?q?J=C3=B6rg?=)");
}

TEST(FoldHeaderLine, LongSubjectsFoldBeforeColumn78) {
  std::string subject;
  for (int i = 0; i < 12; ++i) subject += "Überraschung für alle Kolleginnen ";
  std::string line = fold_header_line("Subject: " + encode_header_words(subject));
  EXPECT_NE(line.find('\n'), std::string::npos);
  expect_within_limits(line);
  // Folds go before a blank, so the unfolded line is the line as written.
  std::string unfolded = line;
  std::erase(unfolded, '\n');
  EXPECT_EQ(unfolded, "Subject: " + encode_header_words(subject));

  std::string ascii = "Subject:";
  for (int i = 0; i < 30; ++i) ascii += " word" + std::to_string(i);
  expect_within_limits(fold_header_line(ascii));
  EXPECT_EQ(fold_header_line("Subject: short"), "Subject: short");
  // One word longer than a line cannot be folded and is left whole.
  std::string word(120, 'x');
  EXPECT_EQ(fold_header_line("X-Long: " + word), "X-Long: " + word);
}

TEST(FromHeaderValue, NamesQuotedOrEncodedAsTheyNeed) {
  EXPECT_EQ(from_header_value("Joe Bloggs", "joe@h.example"), "Joe Bloggs <joe@h.example>");
  EXPECT_EQ(from_header_value("Bloggs, Joe", "joe@h.example"), "\"Bloggs, Joe\" <joe@h.example>");
  EXPECT_EQ(from_header_value("J. \"Jo\" Bloggs", "joe@h.example"),
            "\"J. \\\"Jo\\\" Bloggs\" <joe@h.example>");
  EXPECT_EQ(from_header_value("Jörg", "j@h.example"), "=?UTF-8?Q?J=C3=B6rg?= <j@h.example>");
  EXPECT_EQ(from_header_value("", "joe@h.example"), "joe@h.example");
}

TEST(ReplyReferences, ParentReferencesOrInReplyToThenItsId) {
  struct Row {
    const char* references;
    const char* in_reply_to;
    const char* id;
    const char* expected;
  } rows[] = {
      {"", "", "<p@x>", "<p@x>"},
      {"<a@x> <b@x>", "<b@x>", "<p@x>", "<a@x> <b@x> <p@x>"},
      {"", "<b@x>; from \"Bob\" at Feb 9", "<p@x>", "<b@x> <p@x>"},
      {"\n\t<a@x>\n\t<b@x>", "", "<p@x>", "<a@x> <b@x> <p@x>"},
      {"<a@x> <p@x>", "", "<p@x>", "<a@x> <p@x>"},  // each id once
      {"", "", "<no.id>", ""},                      // no real id: nothing to thread on
      {"<a@x>", "", "", "<a@x>"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(reply_references(row.references, row.in_reply_to, row.id), row.expected)
        << row.references << " | " << row.in_reply_to;
}

}  // namespace
}  // namespace orv
