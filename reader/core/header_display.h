#pragma once
// A header field as the pager shows it: its lines unfolded (RFC 5322 2.2.3) and its encoded
// words decoded as one text (RFC 2047 6.2), as the index decodes them, so that a word split
// over two lines comes out whole; then folded again at blanks for the screen.

#include <string>
#include <string_view>
#include <vector>

namespace orv {

// The field's lines (its first line, then its continuation lines, without line ends) joined
// and decoded; bytes that are no UTF-8 come out as U+FFFD.
std::string decoded_header_field(const std::vector<std::string>& lines);

// The lines to show for the field: as they stand when nothing in them is encoded, else the
// decoded text folded at blanks into lines of at most `width` columns (a word wider than that
// stands alone), each continuation line beginning with a blank.
std::vector<std::string> header_display_lines(const std::vector<std::string>& lines, int width);

}  // namespace orv
