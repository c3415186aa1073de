#pragma once
// The programs' dialog templates, menus and icons, embedded at build time from
// resources/<program>/*.dlg (format: platform/win/TEMPLATES.md).
//
// A program registers its own once at start, before it makes its first window:
//   if (resources::register_program("winorv") < 0) ... (a broken build: the files are checked
//   when they are embedded)
// A program that uses the templates of another (the login box in two programs) registers both
// names; the later one wins where names repeat.

#include <string>
#include <string_view>
#include <vector>

#include "resources/embedded_file.h"

namespace resources {

// The program's files in name order; empty for a program without templates.
std::vector<EmbeddedFile> program_files(std::string_view program);
// Names of the programs that have templates.
std::vector<std::string> embedded_program_names();
// Registers every template of the program's files with the window system. Returns how many
// templates were registered (0 for a program without files), or -1 with error_r
// ("program/file:line: what") when a file cannot be parsed.
int register_program(std::string_view program, std::string* error_r = nullptr);

}  // namespace resources
