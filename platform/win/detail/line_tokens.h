#pragma once
// The words of one line of a template or script file: blanks separate words, '#' outside
// quotes starts a comment, double-quoted text may hold blanks and the escapes \n \r \t \e \b
// \\ \" \xHH.
//
// Contract: true with the tokens; false with `error_r` set ("string not closed", "unknown
// escape \q", "\x needs two hexadecimal digits").

#include <string>
#include <string_view>
#include <vector>

namespace platform::win::detail {

struct LineToken {
  std::string text;
  bool quoted = false;
};

bool split_line_tokens(std::string_view line, std::vector<LineToken>& tokens_r,
                       std::string& error_r);

}  // namespace platform::win::detail
