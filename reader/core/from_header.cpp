/*
 * Picks the sender's name out of a header line and falls back to the address when there is no
 * name. The last character decides where to look: '>' means a name before the bracketed address,
 * ')' a name in parentheses. The helpers return views into the caller's line, and text is copied
 * only by the final assignment.
 */
#include "reader/core/from_header.h"

namespace orv {

namespace {

std::string_view trim_sender(std::string_view s) {
  auto junk = [](char c) { return c == ' ' || c == '\t' || c == '"' || c == '\''; };
  while (!s.empty() && junk(s.front())) s.remove_prefix(1);
  while (!s.empty() && junk(s.back())) s.remove_suffix(1);
  return s;
}

// The text inside the last parenthesised group, nested groups included.
std::string_view last_parenthesised(std::string_view s) {
  if (s.empty() || s.back() != ')') return {};
  int depth = 0;
  for (size_t i = s.size(); i-- > 0;) {
    if (s[i] == ')') {
      ++depth;
    } else if (s[i] == '(' && --depth == 0) {
      // For "x (a (b))" the scan from the end is back at depth 0 at index 2, and 9 - 1 - 3 = 5
      // characters give "a (b)".
      return s.substr(i + 1, s.size() - 1 - (i + 1));
    }
  }
  return {};
}

// find_first_of and find_last_of search the set once per character of the line; a header
// line is searched for one of two characters, so test them directly.
size_t first_of(std::string_view s, char a, char b) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == a || s[i] == b) return i;
  }
  return std::string_view::npos;
}

size_t last_of(std::string_view s, char a, char b) {
  for (size_t i = s.size(); i-- > 0;) {
    if (s[i] == a || s[i] == b) return i;
  }
  return std::string_view::npos;
}

}  // namespace

void parse_from_header(std::string_view line, std::string& from_r, size_t most) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  std::string_view found;
  if (!line.empty() && line.back() == '>') {
    std::string_view rest = line.size() > 6 ? line.substr(6) : std::string_view();
    found = trim_sender(rest.substr(0, first_of(rest, '<', '(')));
  } else if (!line.empty() && line.back() == ')') {
    found = trim_sender(last_parenthesised(line));
  }
  if (found.empty()) {
    if (!line.empty() && line.back() == '>') {
      size_t open = last_of(line, '<', ':');
      // For "From: <a@b>" open is 6 and the length 11 - 2 - 6 = 3, which leaves out both brackets.
      // The final '>' is never the match, so the length can't go below zero.
      if (open != std::string_view::npos) found = line.substr(open + 1, line.size() - 2 - open);
    } else {
      std::string_view rest = line.size() > 5 ? line.substr(5) : std::string_view();
      found = rest.substr(0, rest.find('('));
    }
    found = trim_sender(found);
  }
  if (!found.empty()) from_r.assign(found.substr(0, most));
}

}  // namespace orv
