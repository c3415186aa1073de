#include "platform/text/printf_string.h"

#include <cstdio>

namespace platform::text {

std::string vprintf_string(const char* format, va_list ap, bool* failed_r) {
  // Most texts are short: one pass into a string that has room already, a second only when
  // the first did not fit.
  std::string text(255, '\0');
  va_list again;
  va_copy(again, ap);
  int n = std::vsnprintf(text.data(), text.size() + 1, format, ap);
  if (n > int(text.size())) {
    text.assign(std::size_t(n), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, again);
  }
  va_end(again);
  if (failed_r) *failed_r = n < 0;
  text.resize(n < 0 ? 0 : std::size_t(n));
  return text;
}

std::string printf_string(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::string text = vprintf_string(format, ap);
  va_end(ap);
  return text;
}

}  // namespace platform::text
