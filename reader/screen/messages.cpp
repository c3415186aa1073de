/*
 * Keeps the last message in one global string, cut to 255 bytes, and draws the two fixed lines
 * near the bottom of the screen.
 */
#include "reader/screen/messages.h"

#include <cstdarg>
#include <cstdio>

#include "reader/screen/screen.h"
#include "reader/screen/screen_size.h"

namespace orv {

std::string error_text;

void set_error(std::string_view text) { error_text = std::string(text.substr(0, 255)); }

void show_error(const char* format, ...) {
  // vsnprintf cuts longer text to fit here, and set_error then trims it to 255.
  char buffer[258];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(buffer, sizeof buffer, format, ap);
  va_end(ap);
  set_error(buffer);
}

void clear_error() { error_text.clear(); }

void prompt_line(std::string_view text) {
  put_line(LINES - 3, 0, text);
  clear_to_eol();
}

void status_line(std::string_view text) {
  put_line(LINES - 1, 0, text);
  clear_to_eol();
}

}  // namespace orv
