#include "reader/ops/case_blind_match.h"

#include <algorithm>
#include <cstring>

#include "platform/text/utf8.h"

namespace orv {

namespace {

char lower_char(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

std::string lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = lower_char(c);
  return out;
}

}  // namespace

bool contains_lowered(std::string_view text, std::string_view p) {
  if (p.empty() || p.size() > text.size()) return false;
  char lo = p[0];
  char up = lo >= 'a' && lo <= 'z' ? char(lo - 'a' + 'A') : lo;
  const char* base = text.data();
  const char* end = base + (text.size() - p.size()) + 1;  // where a match may start, at most
  auto next = [end](const char* from, char c) {
    return from < end ? static_cast<const char*>(std::memchr(from, c, size_t(end - from)))
                      : nullptr;
  };
  // The next place of each case of the first character, each looked for again only once
  // passed, so that a common letter costs one pass over the text, not one a candidate.
  const char* at_lo = next(base, lo);
  const char* at_up = up == lo ? nullptr : next(base, up);
  while (at_lo || at_up) {
    const char* hit = at_lo && at_up ? std::min(at_lo, at_up) : at_lo ? at_lo : at_up;
    size_t j = 1;
    while (j < p.size() && lower_char(hit[j]) == p[j]) ++j;
    if (j == p.size()) return true;
    if (hit == at_lo) at_lo = next(hit + 1, lo);
    if (hit == at_up) at_up = next(hit + 1, up);
  }
  return false;
}

namespace {

// The lower case of the letters of the Latin, Greek and Cyrillic alphabets, which is what a
// pattern typed by a European user needs; other characters stay as they are.
char32_t lower_letter(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 32 : c;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c | 1;
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c + 1 : c;
  if (c == 0x178) return 0xFF;
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32;
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  return c;
}

std::string folded(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out += lower_char(char(c));
      ++i;
      continue;
    }
    platform::text::DecodedChar d = platform::text::decode_at(s, i);
    if (d.valid)
      platform::text::append_utf8(out, lower_letter(d.code));
    else
      out.append(s.substr(i, size_t(d.length)));
    i += size_t(d.length);
  }
  return out;
}

bool is_ascii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace

bool contains_ignoring_case(std::string_view text, std::string_view pattern) {
  if (pattern.empty()) return false;
  return contains_lowered(text, lowered(pattern));
}

CaseBlindMatcher::CaseBlindMatcher(std::string_view pattern)
    : ascii_(is_ascii(pattern)), pattern_(ascii_ ? lowered(pattern) : folded(pattern)) {
  if (ascii_) return;
  for (size_t i = 0; i < pattern_.size();) {
    size_t end = i;
    while (end < pattern_.size() && static_cast<unsigned char>(pattern_[end]) < 0x80) ++end;
    if (end - i > ascii_piece_.size()) ascii_piece_ = pattern_.substr(i, end - i);
    i = end + 1;
  }
}

bool CaseBlindMatcher::operator()(std::string_view text) const {
  if (ascii_) return contains_lowered(text, pattern_);
  if (is_ascii(text)) return false;
  if (!ascii_piece_.empty() && !contains_lowered(text, ascii_piece_)) return false;
  return contains_lowered(folded(text), pattern_);
}

}  // namespace orv
