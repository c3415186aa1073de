#pragma once
// Splitting the spool hand-off command line into words, and unquoting a recipient.

#include <string>
#include <string_view>
#include <vector>

// Words at blanks and tabs. A double-quoted stretch belongs to the word it is in, quotes
// included; an unterminated quote runs to the end. A backslash keeps the next character in
// the word (so \" does not end a quoted stretch). Line ends separate words too, so no word
// can carry one into a control file line.
std::vector<std::string> spool_split_words(std::string_view line);

// A quoted stretch loses its quotes; a backslash stands for the character after it, and a
// backslash at the very end is dropped.
std::string spool_unquote(std::string_view word);
