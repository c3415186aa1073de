#pragma once
// TRANSITIONAL, the whole header: the old name of the shared screen's status message (the one
// line of the last command, which the folder box lists after the command) and the TextScreen
// members of the same names working on shared_text_screen(), for callers not yet passed a
// screen.

#include <string>
#include <string_view>

namespace orv {

extern std::string& error_text;  // at most 255 characters

void set_error(std::string_view text);
void show_error(const char* format, ...) __attribute__((format(printf, 1, 2)));
void clear_error();
void prompt_line(std::string_view text);
void status_line(std::string_view text);

}  // namespace orv
