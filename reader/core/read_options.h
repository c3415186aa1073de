#pragma once
// Reading the options file orv.rc: built-in defaults, the environment's overrides, creating the
// file (and the directories the reader needs) when it is missing, then the file line by line.
// Every problem in the file is reported on the terminal in the file's own words and reading
// goes on; only the batch-mode notices and the weed-list limits end the program.

#include <string>
#include <string_view>

namespace orv {

// The dialogs the reading may put up; set by the program's window side. Without them the
// creation question is answered No and message boxes are not shown.
struct OptionDialogs {
  // CONFIGBOX, showing the two paths that would be made: true for "Yes / Ok".
  bool (*ask_create)(const std::string& first, const std::string& second) = nullptr;
  void (*message_box)(const char* text, const char* caption) = nullptr;
};
extern OptionDialogs option_dialogs;

// The whole reading, as start-up calls it once.
void read_options();

// The steps of it, for start-up and for tests.
void set_option_defaults();
// Reads one options file's lines; false when it cannot be opened.
bool read_options_file(std::string_view path);
// Reads the lines of `text` as if they came from a file.
void read_options_text(std::string_view text);
// One line with its 1-based number; the continuation mode carries over between calls.
void read_option_line(std::string_view line, int line_number);
void finish_options();  // the steps after the file: folder directory, received and sent

// The sort code of a sortby value (any case), or 0 when the value names no order.
int sort_key_code(std::string_view value);
// The flag reading: on when the value begins "on", "yes" or "true", any case.
int flag_value_of(std::string_view value);

}  // namespace orv
