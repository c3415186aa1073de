/*
 * Keeps the one-line error message and writes the prompt and status rows. Both rows are counted up
 * from `lines`, so they follow the screen's height, and what an older, longer text left behind is
 * cleared.
 */
#include <cstdarg>

#include "platform/text/printf_string.h"
#include "reader/screen/text_screen.h"

namespace orv {

void TextScreen::set_error(std::string_view text) { error_text = std::string(text.substr(0, 255)); }

void TextScreen::show_error(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::string text = platform::text::vprintf_string(format, ap);
  va_end(ap);
  set_error(text);  // which keeps 255 characters of it
}

void TextScreen::clear_error() { error_text.clear(); }

void TextScreen::prompt_line(std::string_view text) {
  put_line(lines - 3, 0, text);
  clear_to_eol();
}

void TextScreen::status_line(std::string_view text) {
  put_line(lines - 1, 0, text);
  clear_to_eol();
}

}  // namespace orv
