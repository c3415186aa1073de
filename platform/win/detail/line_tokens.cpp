/*
 * Splits one line into words in a single pass, with one index that the escape reader also moves.
 * Each token records whether it was quoted, so a caller can tell "" or a quoted number from a bare
 * word. On an error, the words read before it stay in tokens_r.
 */
#include "platform/win/detail/line_tokens.h"

#include <cctype>
#include <cstdlib>

namespace platform::win::detail {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The character an escape stands for, after the backslash at `i`; advances `i`.
bool read_escape(std::string_view line, std::size_t& i, char& out_r, std::string& error_r) {
  // The caller must have checked that i is inside the line.
  char e = line[i++];
  switch (e) {
    case 'n':
      out_r = '\n';
      return true;
    case 'r':
      out_r = '\r';
      return true;
    case 't':
      out_r = '\t';
      return true;
    case 'e':
      out_r = '\x1b';
      return true;
    case 'b':
      out_r = '\b';
      return true;
    case '\\':
      out_r = '\\';
      return true;
    case '"':
      out_r = '"';
      return true;
    case 'x':
      // The length test comes first, so neither digit is read past the end of the line.
      if (i + 2 > line.size() || !std::isxdigit(static_cast<unsigned char>(line[i])) ||
          !std::isxdigit(static_cast<unsigned char>(line[i + 1]))) {
        error_r = "\\x needs two hexadecimal digits";
        return false;
      }
      out_r = static_cast<char>(std::strtol(std::string(line.substr(i, 2)).c_str(), nullptr, 16));
      i += 2;
      return true;
    default:
      error_r = std::string("unknown escape \\") + e;
      return false;
  }
}

}  // namespace

bool split_line_tokens(std::string_view line, std::vector<LineToken>& tokens_r,
                       std::string& error_r) {
  tokens_r.clear();
  std::size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (is_blank(c)) {
      ++i;
      continue;
    }
    // Seen only where a word would start: a#b is one word.
    if (c == '#') break;
    LineToken token;
    if (c != '"') {
      while (i < line.size() && !is_blank(line[i]) && line[i] != '"') token.text += line[i++];
      // A quote ends a bare word without a blank, so ab"c d" gives two tokens.
      tokens_r.push_back(std::move(token));
      continue;
    }
    token.quoted = true;
    ++i;
    bool closed = false;
    while (i < line.size()) {
      char d = line[i++];
      if (d == '"') {
        closed = true;
        break;
      }
      if (d == '\\') {
        // A backslash as the last character leaves closed false, so it is reported as an unclosed
        // string.
        if (i >= line.size()) break;
        // The escape replaces d after the test for the closing quote, so \" adds a quote and does
        // not end the string.
        if (!read_escape(line, i, d, error_r)) return false;
      }
      token.text += d;
    }
    if (!closed) {
      error_r = "string not closed";
      return false;
    }
    tokens_r.push_back(std::move(token));
  }
  return true;
}

}  // namespace platform::win::detail
