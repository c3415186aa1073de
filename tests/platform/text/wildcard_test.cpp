#include "platform/text/wildcard.h"

#include <gtest/gtest.h>

namespace platform::text {
namespace {

TEST(WildcardMatch, Table) {
  struct Row {
    const char* pattern;
    const char* name;
    bool matches;
  } rows[] = {
      {"", "", true},
      {"", "a", false},
      {"*", "", true},
      {"**", "abc", true},
      {"?", "", false},  // '?' takes exactly one character
      {"?", "a", true},
      {"??", "a", false},
      {"abc", "ABC", true},  // letters without case
      {"ABC", "abd", false},
      {"a.b", "a.b", true},  // the '.' is an ordinary character here
      {"a.b", "axb", false},
      {"*.txt", "notes.txt", true},
      {"*.txt", "notes.txt.bak", false},
      {"a*b*c", "aXbYc", true},
      {"a*b*c", "abcbc", true},
      {"a*b*c", "acb", false},
      {"*ab", "aab", true},  // the '*' gives one character back
      {"*aab", "aaab", true},
      {"*a*", "bbb", false},
      {"*a", "*ba", true},                         // a '*' in the name is only a character
      {"a\xc3\xa9*", "A\xc3\xa9t\xc3\xa9", true},  // bytes above ASCII match themselves
      {"\xc3\xa9", "\xc3\x89", false},             // and have no case
  };
  for (const Row& r : rows)
    EXPECT_EQ(wildcard_match(r.pattern, r.name), r.matches) << r.pattern << " vs " << r.name;
}

}  // namespace
}  // namespace platform::text
