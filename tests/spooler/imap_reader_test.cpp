/*
 * Feeds IMAP server text to an ImapReader and checks the responses it parses. The table tests pass
 * each row's input through read_all(), which runs a new reader and turns its responses into short
 * strings with describe(), so the expected strings must be written in that form. Input goes in
 * through feed() and responses are taken with next(), which gives 1 for a response, 0 when more
 * input is needed and a negative number after a failure. The last two tests drive a reader
 * directly, to look at its error state and at a literal that arrives in pieces.
 */
#include "spooler/imap_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv {
namespace {

using K = ImapToken::Kind;

// A response written compactly: "kind tag status [code] |text| tokens", tokens as
// "a:ATOM s:STRING ( ) [ ]".
std::string describe(const ImapResponse& r) {
  std::string out;
  out += r.kind == ImapResponse::Kind::tagged     ? "T" + r.tag
         : r.kind == ImapResponse::Kind::untagged ? std::string("*")
                                                  : std::string("+");
  // Every token is written with a leading space, so lists can be joined to what precedes them
  // without separators; an empty string token still shows as " s:".
  auto tokens = [](const std::vector<ImapToken>& list) {
    std::string t;
    for (const ImapToken& token : list) {
      switch (token.kind) {
        case K::atom:
          t += " a:" + token.text;
          break;
        case K::string:
          t += " s:" + token.text;
          break;
        case K::open_list:
          t += " (";
          break;
        case K::close_list:
          t += " )";
          break;
        case K::open_bracket:
          t += " [";
          break;
        case K::close_bracket:
          t += " ]";
          break;
      }
    }
    return t;
  };
  if (!r.status.empty()) out += " " + r.status;
  if (!r.code.empty()) out += " [" + tokens(r.code) + " ]";
  // The bars appear for status responses and continuations even when the text is empty, so "* BYE
  // ||" records that there was a status and no text. Data responses have no bars.
  if (!r.status.empty() || r.kind == ImapResponse::Kind::continuation) out += " |" + r.text + "|";
  out += tokens(r.tokens);
  return out;
}

// Every response of `input`, fed whole or one byte at a time; "ERROR" when the reader fails.
std::vector<std::string> read_all(const std::string& input, bool bytewise, ImapLimits limits = {}) {
  ImapReader reader(limits);
  std::vector<std::string> out;
  ImapResponse r;
  // One feed can complete several responses, so this takes them until next() gives something other
  // than 1. It returns false after a failure, which stops the byte by byte loop and keeps "ERROR"
  // from being added again.
  auto drain = [&] {
    int got;
    while ((got = reader.next(r)) == 1) out.push_back(describe(r));
    if (got < 0) out.push_back("ERROR");
    return got >= 0;
  };
  if (!bytewise) {
    reader.feed(input);
    drain();
  } else {
    for (char c : input) {
      reader.feed(std::string(1, c));
      if (!drain()) break;
    }
  }
  return out;
}

struct Row {
  const char* name;
  std::string input;
  std::vector<std::string> expected;
};

TEST(ImapReader, Responses) {
  // The literal row shows that the announced size alone ends a literal: its 15 bytes are 6 for "A:
  // (b]", 4 for two line ends, 3 for the quoted x and 2 for the last line end, and none of them is
  // taken for syntax.
  const Row rows[] = {
      {"greeting with capabilities",
       "* OK [CAPABILITY IMAP4rev1 SASL-IR AUTH=PLAIN LITERAL+] Dovecot ready.\r\n",
       {"* OK [ a:CAPABILITY a:IMAP4rev1 a:SASL-IR a:AUTH=PLAIN a:LITERAL+ ] |Dovecot ready.|"}},
      {"tagged status, words in any case", "A0001 ok Logged in\r\n", {"TA0001 OK |Logged in|"}},
      {"status without text", "* BYE\r\n", {"* BYE ||"}},
      {"the text is never tokenized",
       "A1 NO [ALERT] can't \"log (in\r\n",
       {"TA1 NO [ a:ALERT ] |can't \"log (in|"}},
      {"data: exists and flags",
       "* 3 EXISTS\r\n* FLAGS (\\Answered \\Seen \\*)\r\n",
       {"* a:3 a:EXISTS", "* a:FLAGS ( a:\\Answered a:\\Seen a:\\* )"}},
      {"response code with a list",
       "* OK [PERMANENTFLAGS (\\Deleted \\*)] Flags\r\n",
       {"* OK [ a:PERMANENTFLAGS ( a:\\Deleted a:\\* ) ] |Flags|"}},
      {"fetch with a literal holding CR LF, brackets and parentheses",
       "* 2 FETCH (UID 9 BODY[] {15}\r\nA: (b]\r\n\r\n\"x\"\r\n)\r\n",
       {"* a:2 a:FETCH ( a:UID a:9 a:BODY [ ] s:A: (b]\r\n\r\n\"x\"\r\n )"}},
      {"header section and an empty literal",
       "* 1 FETCH (BODY[HEADER.FIELDS (MESSAGE-ID)] {0}\r\n UID 4)\r\n",
       {"* a:1 a:FETCH ( a:BODY [ a:HEADER.FIELDS ( a:MESSAGE-ID ) ] s: a:UID a:4 )"}},
      {"non-synchronizing literal", "* LIST () \"/\" {3+}\r\nabc\r\n", {"* a:LIST ( ) s:/ s:abc"}},
      {"quoted string escapes",
       "* LIST (\\Noselect) \"\\\\\" \"a \\\"b\\\"\"\r\n",
       {"* a:LIST ( a:\\Noselect ) s:\\ s:a \"b\""}},
      {"continuation with and without text", "+ go ahead\r\n+\r\n", {"+ |go ahead|", "+ ||"}},
      {"search, a bare LF ending a line", "* SEARCH 1 2 40000\n", {"* a:SEARCH a:1 a:2 a:40000"}},
      {"nonsense: no tag", "(boo)\r\n", {"ERROR"}},
      {"nonsense: tagged data", "A1 3 EXISTS\r\n", {"ERROR"}},
      {"nonsense: unbalanced list", "* 1 FETCH (UID 3\r\n", {"ERROR"}},
      {"nonsense: list closed never opened", "* 1 FETCH UID 3)\r\n", {"ERROR"}},
      {"nonsense: code without its end", "* OK [UIDVALIDITY 3\r\n", {"ERROR"}},
      {"nonsense: quoted string over the line end", "* LIST () \"a\r\nb\"\r\n", {"ERROR"}},
      {"nonsense: literal without CR LF", "* 1 FETCH (BODY[] {3}abc)\r\n", {"ERROR"}},
      {"nonsense: literal without size", "* 1 FETCH (BODY[] {}\r\n)\r\n", {"ERROR"}},
      {"nonsense: CR without LF", "* 3 EXISTS\rX\n", {"ERROR"}},
      {"good responses before the nonsense are kept",
       "* 1 EXISTS\r\n* \r\n",
       {"* a:1 a:EXISTS", "ERROR"}},
  };
  for (const Row& row : rows) {
    // Feeding single bytes puts a break at every place in the input, including between CR and LF
    // and inside a literal's size, and the result has to be the same.
    for (bool bytewise : {false, true}) {
      SCOPED_TRACE(std::string(row.name) + (bytewise ? " (byte by byte)" : " (whole)"));
      EXPECT_EQ(read_all(row.input, bytewise), row.expected);
    }
  }
}

TEST(ImapReader, EverySizeIsBounded) {
  // The first row sits exactly on two limits: a literal of 10 bytes and 8 tokens, counting
  // parentheses and brackets. The search row has 9 tokens and the nested one 4 levels against 3. A
  // literal of 10 passes although literals_max is 4; the failing row has 4 + 1 = 5 bytes besides
  // its ten. A size of 23 digits doesn't fit 64 bits and must fail too.
  ImapLimits small;
  small.line_max = 64;
  small.literal_max = 10;
  small.literals_max = 4;
  small.tokens_max = 8;
  small.depth_max = 3;
  const Row rows[] = {
      {"a literal at the limit",
       "* 1 FETCH (BODY[] {10}\r\n0123456789)\r\n",
       {"* a:1 a:FETCH ( a:BODY [ ] s:0123456789 )"}},
      {"a literal over it", "* 1 FETCH (BODY[] {11}\r\n", {"ERROR"}},
      {"a size of many digits", "* 1 FETCH (BODY[] {99999999999999999999999}\r\n", {"ERROR"}},
      {"small literals beside the largest",
       "* X {10}\r\n0123456789 {4}\r\nabcd {1}\r\n",
       {"ERROR"}},
      {"a line over the limit", "* OK " + std::string(80, 'x') + "\r\n", {"ERROR"}},
      {"too many tokens", "* SEARCH 1 2 3 4 5 6 7 8\r\n", {"ERROR"}},
      {"nested too deep", "* X ((((a))))\r\n", {"ERROR"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(read_all(row.input, false, small), row.expected);
  }
  // The line bound counts each response anew: many short ones are fine.
  std::string many;
  // These are 240 bytes in one feed, against a line_max of 64.
  for (int i = 0; i < 20; ++i) many += "* 1 EXISTS\r\n";
  EXPECT_EQ(read_all(many, false, small).size(), 20u);
}

TEST(ImapReader, StaysFailedAndSaysWhy) {
  ImapReader reader;
  // The valid response behind the bad one must not come out: a failed reader keeps returning -1.
  reader.feed("* 1 FETCH UID)\r\n* 2 EXISTS\r\n");
  ImapResponse r;
  EXPECT_EQ(reader.next(r), -1);
  EXPECT_NE(reader.error().find("never opened"), std::string::npos) << reader.error();
  EXPECT_EQ(reader.next(r), -1);
}

TEST(ImapReader, ALiteralArrivingInPiecesIsOneString) {
  ImapReader reader;
  ImapResponse r;
  const std::string text(200000, 'm');
  reader.feed("* 7 FETCH (UID 70 BODY[] {200000}\r\n");
  for (size_t at = 0; at < text.size(); at += 4096) {
    // While the literal is incomplete there is no response to hand out, not even a partial one.
    EXPECT_EQ(reader.next(r), 0);
    reader.feed(text.substr(at, 4096));
  }
  reader.feed(")\r\n* 8 EXISTS\r\n");
  ASSERT_EQ(reader.next(r), 1);
  // The ten tokens are 7, FETCH, the open parenthesis, UID, 70, BODY, two brackets, the literal at
  // index 8 and the closing parenthesis.
  ASSERT_EQ(r.tokens.size(), 10u);
  EXPECT_EQ(r.tokens[8].text, text);
  ASSERT_EQ(reader.next(r), 1);
  EXPECT_EQ(r.tokens[1].text, "EXISTS");
  EXPECT_EQ(reader.pending(), 0u);
}

}  // namespace
}  // namespace orv
