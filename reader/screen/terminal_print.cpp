#include "reader/screen/terminal_print.h"

#include <cstdarg>
#include <string>

#include "reader/screen/terminal_port.h"

namespace orv {

namespace {

std::string format_text(const char* format, va_list ap) {
  va_list copy;
  va_copy(copy, ap);
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n <= 0) return {};
  std::string text(size_t(n) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, ap);
  text.resize(size_t(n));
  return text;
}

void to_terminal(std::FILE* fallback, const std::string& text) {
  if (TerminalPort* port = terminal_port()) {
    for (char c : text) port->put_char(c);
    port->request_repaint();
  } else {
    std::fwrite(text.data(), 1, text.size(), fallback);
    std::fflush(fallback);
  }
}

}  // namespace

int terminal_printf(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::string text = format_text(format, ap);
  va_end(ap);
  to_terminal(stdout, text);
  return int(text.size());
}

int terminal_fprintf(std::FILE* stream, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::string text = format_text(format, ap);
  va_end(ap);
  if (stream == stdout || stream == stderr) {
    to_terminal(stream, text);
  } else {
    std::fwrite(text.data(), 1, text.size(), stream);
  }
  return int(text.size());
}

void terminal_perror(const char* text) { terminal_printf("Perror: %s", text); }

}  // namespace orv
