#include "reader/screen/terminal_print.h"

#include <cstdarg>
#include <string>

#include "platform/text/printf_string.h"
#include "reader/screen/terminal_port.h"

namespace orv {

namespace {

// The process's standard output and error streams as the terminal window shows them: one per
// process, as the streams are; printed from anywhere, before any reader or window exists too.
struct StandardOutput {
  TerminalPort* port = nullptr;  // the window they go to
  std::string held;              // printed while there was none
};
StandardOutput standard_output;

void to_terminal(const std::string& text) {
  std::string& held = standard_output.held;
  if (TerminalPort* port = standard_output.port) {
    for (char c : held) port->put_char(c);
    held.clear();
    for (char c : text) port->put_char(c);
    port->request_repaint();
  } else {
    held += text;
  }
}

}  // namespace

TerminalPort* route_standard_output(TerminalPort* port) {
  TerminalPort* previous = standard_output.port;
  standard_output.port = port;
  return previous;
}

int terminal_printf(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::string text = platform::text::vprintf_string(format, ap);
  va_end(ap);
  to_terminal(text);
  return int(text.size());
}

int terminal_fprintf(std::FILE* stream, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::string text = platform::text::vprintf_string(format, ap);
  va_end(ap);
  if (stream == stdout || stream == stderr) {
    to_terminal(text);
  } else {
    std::fwrite(text.data(), 1, text.size(), stream);
  }
  return int(text.size());
}

void terminal_perror(const char* text) { terminal_printf("Perror: %s", text); }

void flush_held_terminal_output() {
  std::string& held = standard_output.held;
  if (held.empty()) return;
  std::fwrite(held.data(), 1, held.size(), stdout);
  std::fflush(stdout);
  held.clear();
}

std::string take_held_terminal_output() {
  std::string text;
  text.swap(standard_output.held);
  return text;
}

}  // namespace orv
