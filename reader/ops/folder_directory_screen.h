#pragma once
// The screen listing the folder directory, shown by the save and change-folder prompts, with
// the prompt's help text under it.

#include <string_view>

#include "reader/core/reader.h"

namespace orv {

// `reserved_rows` rows are left free at the bottom for the prompt; `only_folders` lists mail
// folders only.
void show_folder_directory(Reader& reader, int reserved_rows, std::string_view help_text,
                           bool only_folders);

}  // namespace orv
