#pragma once
// Delimiter lines of multipart bodies (RFC 2046 5.1.1), and the search for the next one.
//
// A delimiter line is "--" and the boundary followed by nothing but blanks; a closing one has
// "--" after the boundary, then blanks, or any text (which is ignored). Text after the boundary
// that begins with a blank or with a character no boundary holds is ignored too, as RFC 2046
// asks only that the line begin with the delimiter; but a line whose boundary goes on (as
// "--==_.REL" goes on from the boundary "==_") is not a delimiter line of the shorter one. The
// line break before a delimiter line belongs to it: a body ends where that line break begins.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class DosFile;
}

namespace mime {

struct DelimiterMatch {
  int level = 0;         // index in the delimiter list, outermost 0
  bool closing = false;  // "--" after the boundary
};

// The level whose delimiter `line` (its line end, if any, aside) is. Exact lines are looked for
// outermost first; a delimiter followed by text counts only when no level matches exactly.
std::optional<DelimiterMatch> match_delimiter_line(std::string_view line,
                                                   const std::vector<std::string>& delimiters);

// Where a delimiter line was found, in file offsets.
struct DelimiterLine {
  int64_t line_break = 0;  // the line break before the line (the line itself when none)
  int64_t line_start = 0;
  int64_t after = 0;                    // first byte after the line and its line end
  std::optional<DelimiterMatch> match;  // nothing: the input ended first
};

// Reads from the input position, which must be the start of a line, up to and including the
// next delimiter line of any of `delimiters`, in large blocks without copying lines. Leaves
// the input after that line, or at the end of the input when there is none (line_start and
// after are then the end-of-input offset). Lines of any length are seen whole.
DelimiterLine find_delimiter_line(platform::DosFile& in,
                                  const std::vector<std::string>& delimiters);

}  // namespace mime
