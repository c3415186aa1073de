#pragma once
// Splitting the spool hand-off command line into words, and unquoting a recipient.

#include <string>
#include <string_view>
#include <vector>

namespace orv {

// Words at blanks and tabs. A double-quoted stretch belongs to the word it is in, quotes
// included; an unterminated quote runs to the end. A backslash keeps the next character in
// the word (so \" does not end a quoted stretch). Line ends separate words too; inside a
// quoted stretch or after a backslash they are dropped, so no word can carry one into a
// control file line.
std::vector<std::string> spool_split_words(std::string_view line);

// A quoted stretch loses its quotes; a backslash stands for the character after it, and a
// backslash at the very end is dropped.
std::string spool_unquote(std::string_view word);

// The recipients named by a "-FILE" word, one a line (line ends dropped, lines cut at 254
// characters); false when the file cannot be opened.
bool spool_read_recipients_file(const std::string& path, std::vector<std::string>& out_r);

}  // namespace orv
