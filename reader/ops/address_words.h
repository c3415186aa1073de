#pragma once
// The words of typed address lists: word and token splitting, comments dropped from addresses,
// blanks trimmed, and the test whether a list holds an address.
//
// Contract: get_word returns the position after the word, or -2 when no word is left;
// TokenScan::next returns false when the scan has no token left.

#include <string>
#include <string_view>
#include <utility>

namespace orv {

// The next blank-separated word of `text` from `position` into `word_r`; a double-quoted part
// stays whole with its quotes and blanks.
int get_word(std::string_view text, int position, std::string& word_r);

// A scan of `text` for tokens between delimiters; the caller holds it, so nested scans of
// different texts never disturb each other.
class TokenScan {
 public:
  explicit TokenScan(std::string text) : text_(std::move(text)) {}
  // The next token (delimiters may differ from call to call) into `token_r`.
  bool next(std::string_view delimiters, std::string& token_r);

 private:
  std::string text_;
  size_t position_ = 0;
};

// `text` without the blanks, tabs, carriage returns and line feeds at either end.
std::string trim_white(std::string_view text);

// `text` without its parenthesised comments (nested ones counted); a backslash outside a
// comment keeps the character after it from being read as a parenthesis.
std::string drop_comments(std::string_view text);

// Whether `list` (parts split at commas, blanks, tabs and newlines) holds `address`, letters
// compared without case; a routed address also matches the end of a part after '!', '@', '%'
// or ':'.
bool address_in_list(std::string_view list, std::string_view address);

}  // namespace orv
