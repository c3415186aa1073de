#include "reader/screen/messages.h"

#include <cstdarg>

#include "platform/text/printf_string.h"
#include "reader/screen/screen.h"
#include "reader/screen/screen_size.h"

namespace orv {

void set_error(std::string_view text) { error_text = std::string(text.substr(0, 255)); }

void show_error(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::string text = platform::text::vprintf_string(format, ap);
  va_end(ap);
  set_error(text);  // which keeps 255 characters of it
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
