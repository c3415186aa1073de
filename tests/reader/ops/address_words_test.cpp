/*
 * Checks the helpers that take address text apart: get_word for blank-separated words, TokenScan
 * for tokens with chosen delimiters, drop_comments for text in parentheses, and address_in_list
 * for finding one address in a list. Nearly all the cases are tables of input and expected output,
 * with the input printed on a failure. The scanning helpers are called again and again, each call
 * going on from where the last one stopped.
 */
#include "reader/ops/address_words.h"

#include <gtest/gtest.h>

#include <vector>

namespace orv {
namespace {

// Each call returns the position at which the next one has to start, and -2 when no word was left;
// the loop takes no other value as the end.
std::vector<std::string> words_of(std::string_view text) {
  std::vector<std::string> out;
  std::string word;
  for (int at = get_word(text, 0, word); at != -2; at = get_word(text, at, word))
    out.push_back(word);
  return out;
}

TEST(GetWord, BlankSeparatedWithQuotedPartsWhole) {
  struct Row {
    const char* text;
    std::vector<std::string> words;
  } rows[] = {
      {"", {}},
      {"   \t ", {}},
      {"joe", {"joe"}},
      {"  joe   fred\tbob  ", {"joe", "fred", "bob"}},
      {"\"John Smith\" <js@x.example>", {"\"John Smith\"", "<js@x.example>"}},
      {"a\"b c\"d e", {"a\"b c\"d", "e"}},
      {"\"never closed one", {"\"never closed one"}},
  };
  for (const Row& row : rows) EXPECT_EQ(words_of(row.text), row.words) << row.text;
  // The word is filled beforehand to show that get_word empties it when it finds nothing, here
  // because position 3 is already the end of "abc".
  std::string word = "left";
  EXPECT_EQ(get_word("abc", 3, word), -2);
  EXPECT_EQ(word, "");
}

// Each scan keeps its own position, so one can be used in the middle of another, which strtok with
// its single hidden position does not allow.
TEST(TokenScan, NestedScansContinueIndependently) {
  TokenScan outer("a,b,c"), inner("1 2");
  std::string token;
  ASSERT_TRUE(outer.next(",", token));
  EXPECT_EQ(token, "a");
  ASSERT_TRUE(inner.next(" ", token));
  EXPECT_EQ(token, "1");
  ASSERT_TRUE(outer.next(",", token));
  EXPECT_EQ(token, "b");
  ASSERT_TRUE(inner.next(" ", token));
  EXPECT_EQ(token, "2");
  EXPECT_FALSE(inner.next(" ", token));
  ASSERT_TRUE(outer.next(",", token));
  EXPECT_EQ(token, "c");
  EXPECT_FALSE(outer.next(",", token));
  EXPECT_FALSE(outer.next(",", token));  // stays at the end
  // Runs of delimiters are skipped as a whole and give no empty tokens.
  TokenScan only_delimiters(",,,");
  EXPECT_FALSE(only_delimiters.next(",", token));
  TokenScan mixed("x, y;z");  // the delimiters may change from one token to the next
  ASSERT_TRUE(mixed.next(",", token));
  EXPECT_EQ(token, "x");
  ASSERT_TRUE(mixed.next(";", token));
  // The blank stays in the token because only ";" is a delimiter in this call.
  EXPECT_EQ(token, " y");
  ASSERT_TRUE(mixed.next(";", token));
  EXPECT_EQ(token, "z");
}

// Parentheses are counted, so the comment in "a (x (y) z) b" ends at the second closing one, and
// the blanks on both sides of it stay. An unclosed comment drops everything to the end.
TEST(DropComments, NestedAndEscaped) {
  struct Row {
    const char* in;
    const char* out;
  } rows[] = {
      {"joe (Joe Bloggs)", "joe "},
      {"a (x (y) z) b", "a  b"},
      {"(all comment)", ""},
      {"a \\(not a comment\\) b", "a \\(not a comment\\) b"},
      {"unclosed (comment", "unclosed "},
      {"stray ) close", "stray ) close"},
  };
  for (const Row& row : rows) EXPECT_EQ(drop_comments(row.in), row.out) << row.in;
}

TEST(AddressInList, WholePartsOrRoutedEnds) {
  struct Row {
    const char* list;
    const char* address;
    bool in;
  } rows[] = {
      {"anne, bob@x.example,carl", "bob@x.example", true},
      {"anne, BOB@X.example", "bob@x.EXAMPLE", true},
      {"anne\tbob\ncarl", "carl", true},
      {"anne, bobby", "bob", false},
      {"host!bob@x.example", "bob@x.example", true},
      {"relay%bob@x.example", "bob@x.example", true},
      {"nobob@x.example", "bob@x.example", false},
      {"a!bob", "bob", false},  // a plain name matches whole parts only
      {"", "bob", false},
  };
  for (const Row& row : rows)
    EXPECT_EQ(address_in_list(row.list, row.address), row.in) << row.list << " / " << row.address;
}

}  // namespace
}  // namespace orv
