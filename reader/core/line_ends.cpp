#include "reader/core/line_ends.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orv {

char* reline(std::string_view lines, std::string_view line_end, char* to) {
  const char* p = lines.data();
  const size_t n = lines.size();
  // The line up to the line feed at `feed` is at `to` already, with its carriage returns.
  auto end_line = [&](size_t feed) {
    size_t crs = 0;
    while (crs < feed && p[feed - 1 - crs] == '\r') ++crs;
    to -= crs;
    for (char c : line_end) *to++ = c;
  };
  size_t i = 0;
#if defined(__SSE2__)
  // Sixteen bytes are stored at a time, and the part after a line feed is stored again with
  // the next ones.
  const __m128i feed = _mm_set1_epi8('\n');
  while (i + 16 <= n) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), v);
    unsigned feeds = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, feed)));
    if (feeds == 0) {
      to += 16;
      i += 16;
      continue;
    }
    unsigned k = unsigned(__builtin_ctz(feeds));
    to += k;
    end_line(i + k);
    i += k + 1;
  }
#endif
  for (; i < n; ++i) {
    if (p[i] == '\n') {
      end_line(i);
    } else {
      *to++ = p[i];
    }
  }
  return to;
}

}  // namespace orv
