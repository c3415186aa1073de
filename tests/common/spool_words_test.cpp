/*
 * Tests how a spool command line is split into words and how quoting is then taken off a word.
 * Splitting keeps quotes and backslashes in place, and spool_unquote removes them later.
 */
#include "common/spool_words.h"

#include <gtest/gtest.h>

namespace orv {

namespace {

using Words = std::vector<std::string>;

// A line end outside quotes separates words; inside quotes it is dropped, so "bob@x\nR eve@evil"
// stays one word on one line. Control files hold one record per line, so a line end left in a word
// would start a new record there.
TEST(SpoolWords, Split) {
  struct {
    const char* line;
    Words words;
  } rows[] = {
      {"a b\tc", {"a", "b", "c"}},
      {"  lead   trail  ", {"lead", "trail"}},
      {"x \"John Smith\"@host y", {"x", "\"John Smith\"@host", "y"}},
      {"x \"unterminated run", {"x", "\"unterminated run"}},
      {"\"\\\"Jo Ann\\\"@h\" z", {"\"\\\"Jo Ann\\\"@h\"", "z"}},
      {"a\nR evil@x", {"a", "R", "evil@x"}},
      // A line end inside a quoted stretch or after a backslash never stays in a word.
      {"x \"bob@x\nR eve@evil\"", {"x", "\"bob@xR eve@evil\""}},
      {"\"a\r\nb\" c", {"\"ab\"", "c"}},
      {"\"a\\\nb\"", {"\"a\\b\""}},
      {"a\\\nb", {"a\\", "b"}},
      {"\"open\r\n", {"\"open"}},
      {"", {}},
  };
  for (const auto& r : rows) EXPECT_EQ(spool_split_words(r.line), r.words) << r.line;
}

// A backslash keeps the character after it and disappears itself; at the very end it is simply
// dropped. An unclosed quote is removed like a closed one.
TEST(SpoolWords, Unquote) {
  struct {
    const char* word;
    const char* plain;
  } rows[] = {
      {"jones@host", "jones@host"}, {"\"John Smith\"@host", "John Smith@host"},
      {"\"a\\\"b\"@h", "a\"b@h"},   {"a\\,b@h", "a,b@h"},
      {"trailing\\", "trailing"},   {"\"open", "open"},
  };
  for (const auto& r : rows) EXPECT_EQ(spool_unquote(r.word), r.plain) << r.word;
}

}  // namespace

}  // namespace orv
