#include "reader/core/crlf_lines.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orv {

size_t copy_with_crlf(std::string_view text, char* out) {
  const char* p = text.data();
  const char* end = p + text.size();
  char* o = out;
#if defined(__SSE2__)
  // Sixteen bytes are stored at once and the first line feed among them, if any, is then
  // written over as CR LF; the copy goes on after it. The store stays inside the output,
  // which is at least as long as the input still to come.
  const __m128i nl = _mm_set1_epi8('\n');
  while (end - p >= 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), v);
    unsigned mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, nl)));
    if (mask == 0) {
      p += 16;
      o += 16;
      continue;
    }
    unsigned at = unsigned(__builtin_ctz(mask));
    o[at] = '\r';
    o[at + 1] = '\n';
    p += at + 1;
    o += at + 2;
  }
#endif
  for (; p < end; ++p) {
    if (*p == '\n') *o++ = '\r';
    *o++ = *p;
  }
  return size_t(o - out);
}

}  // namespace orv
