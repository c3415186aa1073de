#pragma once
// Reading the options file orv.rc: built-in defaults, the environment's overrides, creating the
// file (and the directories the reader needs) when it is missing, then the file line by line.
// Every problem in the file is reported on the terminal in the file's own words and reading
// goes on; only the batch-mode notices and the weed-list limits end the program.

#include <string_view>

namespace orv {

struct Reader;

// The whole reading into reader.options, as start-up calls it once: from reader.paths and
// reader.environment; the creation question and the batch notices go to the reader's front end.
void read_options(Reader& reader);

// The steps of it, for start-up and for tests.
void set_option_defaults(Reader& reader);
// Reads one options file's lines; false when it cannot be opened.
bool read_options_file(Reader& reader, std::string_view path);
// Reads the lines of `text` as if they came from a file (a list continued on the next line
// continues within the text only).
void read_options_text(Reader& reader, std::string_view text);
void finish_options(Reader& reader);  // after the file: folder directory, received and sent

// The sort code of a sortby value (any case), or 0 when the value names no order.
int sort_key_code(std::string_view value);
// The flag reading: on when the value begins "on", "yes" or "true", any case.
int flag_value_of(std::string_view value);

}  // namespace orv
