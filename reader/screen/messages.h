#pragma once
// The one-line status or error message of the last command, which the folder box lists after
// the command, and the prompt and status lines of the text screens.

#include <string>
#include <string_view>

namespace orv {

extern std::string& error_text;  // at most 255 characters

void set_error(std::string_view text);
void show_error(const char* format, ...) __attribute__((format(printf, 1, 2)));
void clear_error();

void prompt_line(std::string_view text);  // row LINES-3, then clear to end of line
void status_line(std::string_view text);  // row LINES-1, then clear to end of line

}  // namespace orv
