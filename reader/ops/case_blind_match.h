#pragma once
// Case-blind substring tests for the pattern searches: ASCII letters, and the letters of the
// Latin, Greek and Cyrillic alphabets that a European user types. An empty pattern never
// matches.

#include <string>
#include <string_view>

namespace orv {

// `lowered_pattern` is lower case (ASCII) and not empty. The first character is looked for
// with memchr in both cases, which keeps a search near the speed of reading the text.
bool contains_lowered(std::string_view text, std::string_view lowered_pattern);

// Lower-cases both and tests whether `pattern` occurs in `text`.
bool contains_ignoring_case(std::string_view text, std::string_view pattern);

// A pattern made once and tested against many texts: an ASCII one is looked for as it is
// (quickly), one with other letters in the folded text, and only in texts that hold its
// longest ASCII piece (ASCII letters fold to ASCII letters only) and some other byte.
class CaseBlindMatcher {
 public:
  explicit CaseBlindMatcher(std::string_view pattern);
  bool ascii() const { return ascii_; }
  // The pattern as it is looked for: lower case, or folded.
  const std::string& pattern() const { return pattern_; }
  bool operator()(std::string_view text) const;

 private:
  bool ascii_;
  std::string pattern_;
  std::string ascii_piece_;
};

}  // namespace orv
