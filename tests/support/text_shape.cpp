/*
 * Matches text against a small pattern language by recursive backtracking. A matcher walks shape
 * and text together, and each braced piece tries its choices in turn, recursing into the rest of
 * the shape until one choice lets everything after it succeed. The whole-text check anchors both
 * ends; the search restarts a fresh matcher at each offset, and counting repeats that search. A
 * malformed shape aborts the process instead of counting as a mismatch.
 */
#include "tests/support/text_shape.h"

#include <cstdlib>

namespace orv_test {

namespace {

struct Matcher {
  std::string_view shape;
  std::string_view text;
  bool whole;  // the match must end with the text
  std::vector<std::string> pieces;
  // Set only on success, as an offset into `text`.
  size_t end = 0;

  static bool in_class(char kind, char c) {
    switch (kind) {
      case '9':
        return c >= '0' && c <= '9';
      case 'A':
        return c >= 'A' && c <= 'Z';
      case 'a':
        return c >= 'a' && c <= 'z';
      case 'x':
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    }
    std::abort();  // a shape written wrong
  }

  // Matches shape[s..] against text[t..], backtracking over the pieces.
  bool match(size_t s, size_t t) {
    if (s == shape.size()) {
      if (whole && t != text.size()) return false;
      end = t;
      return true;
    }
    if (shape[s] != '{') {
      return t < text.size() && text[t] == shape[s] && match(s + 1, t + 1);
    }
    size_t close = shape.find('}', s);
    if (close == std::string_view::npos) std::abort();
    std::string_view inside = shape.substr(s + 1, close - s - 1);
    size_t next = close + 1;
    // The slot is reserved before recursing, so pieces stay in shape order; it is popped again if
    // every choice fails.
    pieces.emplace_back();
    size_t piece = pieces.size() - 1;
    if (inside.find('|') != std::string_view::npos || inside.size() > 2 ||
        (inside.size() == 2 && inside[1] != '+' && inside[1] != '?')) {
      // `<=` lets an empty word after a final bar be tried.
      for (size_t from = 0; from <= inside.size();) {
        size_t bar = inside.find('|', from);
        if (bar == std::string_view::npos) bar = inside.size();
        std::string_view word = inside.substr(from, bar - from);
        if (text.substr(t, word.size()) == word) {
          pieces[piece] = std::string(word);
          if (match(next, t + word.size())) return true;
          pieces.resize(piece + 1);
        }
        from = bar + 1;
      }
    } else {
      char kind = inside.empty() ? '\0' : inside[0];
      char count = inside.size() == 2 ? inside[1] : '1';
      size_t most = count == '1' || count == '?' ? 1 : text.size() - t;
      size_t run = 0;
      while (run < most && t + run < text.size() && in_class(kind, text[t + run])) ++run;
      size_t least = count == '?' ? 0 : 1;
      // Runs from `run` down to `least`; with both 0 the empty piece is still tried once.
      for (size_t n = run + 1; n-- > least;) {  // longest first
        pieces[piece] = std::string(text.substr(t, n));
        if (match(next, t + n)) return true;
        pieces.resize(piece + 1);
      }
    }
    pieces.pop_back();
    return false;
  }
};

}  // namespace

bool has_shape(std::string_view text, std::string_view shape, std::vector<std::string>* pieces_r) {
  Matcher m{shape, text, true, {}, 0};
  if (!m.match(0, 0)) return false;
  if (pieces_r) *pieces_r = std::move(m.pieces);
  return true;
}

size_t find_shape(std::string_view text, std::string_view shape, size_t from, size_t* length_r,
                  std::vector<std::string>* pieces_r) {
  // Offset `text.size()` is included so that a shape able to match nothing can be found at the
  // end.
  for (size_t at = from; at <= text.size(); ++at) {
    Matcher m{shape, text.substr(at), false, {}, 0};
    if (!m.match(0, 0)) continue;
    if (length_r) *length_r = m.end;
    if (pieces_r) *pieces_r = std::move(m.pieces);
    return at;
  }
  return std::string_view::npos;
}

int count_shape(std::string_view text, std::string_view shape) {
  int count = 0;
  size_t length = 0;
  // An empty match still moves on by one, otherwise the loop would never end.
  for (size_t at = find_shape(text, shape, 0, &length); at != std::string_view::npos;
       at = find_shape(text, shape, at + (length > 0 ? length : 1), &length))
    ++count;
  return count;
}

}  // namespace orv_test
