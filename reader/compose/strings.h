#pragma once
// Word and token splitting of address lists, comments dropped from addresses, and the test
// whether a list holds an address.
//
// Contract: get_word returns the position after the word, or -2 when no word is left;
// get_token returns false when the scan of its slot has no token left.

#include <string>
#include <string_view>

namespace orv {

inline constexpr int get_token_slots = 21;  // slots 0 to 20

// The next blank-separated word of `text` from `position` into `word_r`; a double-quoted part
// stays whole with its quotes and blanks.
int get_word(std::string_view text, int position, std::string& word_r);

// A tokenizer that remembers where it stopped, one continuation per slot, so that nested
// callers do not disturb each other. A non-null `text` starts a new scan of it in `slot`;
// null continues the slot's scan. A slot above 20 is a program error (the program ends).
bool get_token(const std::string* text, std::string_view delimiters, int slot,
               std::string& token_r);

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
