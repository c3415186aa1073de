/*
 * Gives the screen primitives a member form: a call on a TextScreen passes its arguments to the
 * free function of the same name and hands back that function's result. The printf-style members
 * do work of their own first: they turn the format and its arguments into one string, since the
 * free functions they call take finished text. Drawing members then go through orv::put_line,
 * while show_error goes through orv::set_error.
 */
#include "reader/screen/text_screen.h"

#include <cstdarg>

#include "platform/text/printf_string.h"
#include "reader/screen/keys.h"
#include "reader/screen/line_input.h"
#include "reader/screen/messages.h"

// TRANSITIONAL: the members forward to the free primitives, which work on the one shared screen,
// until the primitives move in here.

namespace orv {

namespace {
// Cuts after formatting, so a result of 5000 bytes comes out as its first 4095. The caller starts
// `ap` and must end it.
std::string formatted(const char* format, va_list ap) {
  std::string text = platform::text::vprintf_string(format, ap);
  if (text.size() > 4095) text.resize(4095);  // the formatting buffer of the primitives
  return text;
}
}  // namespace

// The orv:: prefix matters here and in the members below: without it the name would find the
// member itself, and the call would recurse without end.
void TextScreen::init_terminal() { orv::init_terminal(); }
const char* TextScreen::capability(std::string_view name) const {
  return orv::terminal_capability(name);
}
int TextScreen::clear_screen() { return orv::clear_screen(); }
int TextScreen::move_cursor(int row, int column) { return orv::move_cursor(row, column); }
int TextScreen::write_char(int c) { return orv::write_char(c); }
int TextScreen::write_text(std::string_view text) { return orv::write_text(text); }
int TextScreen::put_line(int row, int column, std::string_view text) {
  return orv::put_line(row, column, text);
}
int TextScreen::put_line_fmt(int row, int column, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::string text = formatted(format, ap);
  va_end(ap);
  return orv::put_line(row, column, text);
}
int TextScreen::write_at_cursor(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::string text = formatted(format, ap);
  va_end(ap);
  // The position comes from this object's `state`, read after the text is formatted.
  return orv::put_line(state.row, state.column, text);
}
int TextScreen::put_centred(int row, std::string_view text) { return orv::put_centred(row, text); }
int TextScreen::clear_to_eol() { return orv::clear_to_eol(); }
int TextScreen::clear_to_eos() { return orv::clear_to_eos(); }
int TextScreen::start_standout() { return orv::start_standout(); }
int TextScreen::end_standout() { return orv::end_standout(); }
int TextScreen::new_line() { return orv::new_line(); }
int TextScreen::carriage_return() { return orv::carriage_return(); }
void TextScreen::set_raw(bool on) { orv::set_raw(on); }
int TextScreen::write_menu_text(std::string_view text) { return orv::write_menu_text(text); }
void TextScreen::write_raw(std::string_view text) { orv::write_raw(text); }
void TextScreen::write_colour(ColourRole role) { orv::write_colour(role); }
void TextScreen::default_colour_roles() { orv::default_colour_roles(); }

void TextScreen::set_error(std::string_view text) { orv::set_error(text); }
// Formats without the 4095-byte cut of formatted(), because set_error shortens the text further
// anyway.
void TextScreen::show_error(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::string text = platform::text::vprintf_string(format, ap);
  va_end(ap);
  orv::set_error(text);
}
void TextScreen::clear_error() { orv::clear_error(); }
void TextScreen::prompt_line(std::string_view text) { orv::prompt_line(text); }
void TextScreen::status_line(std::string_view text) { orv::status_line(text); }

int TextScreen::read_key() { return orv::read_key(); }
bool TextScreen::key_sequence_pending() { return orv::key_sequence_pending(); }
int TextScreen::line_input(std::string& buffer, int row, int column, bool append_current,
                           bool hidden) {
  return orv::line_input(buffer, row, column, append_current, hidden);
}

}  // namespace orv
