/*
 * Formats printf arguments into a string and keeps at most its first 1023 bytes; longer text loses
 * its end without notice.
 */
#include "spooler/message_list.h"

#include <cstdarg>

#include "platform/text/printf_string.h"

namespace orv {

std::string message_printf(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string text = platform::text::vprintf_string(fmt, args);
  va_end(args);
  if (text.size() > 1023) text.resize(1023);
  return text;
}

}  // namespace orv
