#include "spooler/message_list.h"

#include <cstdarg>
#include <cstdio>

namespace orv {

std::string message_printf(const char* fmt, ...) {
  char text[1024];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  return text;
}

}  // namespace orv
