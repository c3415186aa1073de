/*
 * Keeps one process-wide handler pointer and, on a fatal error, passes the text to it or to
 * standard error before ending the process.
 */
#include "mime/fatal_error.h"

#include <cstdio>
#include <cstdlib>

namespace mime {

namespace {
FatalHandler g_handler = nullptr;
}

FatalHandler set_fatal_handler(FatalHandler handler) {
  FatalHandler old = g_handler;
  g_handler = handler;
  return old;
}

void fatal_error(std::string_view text) {
  if (g_handler) {
    g_handler(text);
  } else {
    std::fprintf(stderr, "Error Exit: %.*s\n", static_cast<int>(text.size()), text.data());
  }
  std::fflush(nullptr);
  std::exit(1);
}

}  // namespace mime
