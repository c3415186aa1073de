#pragma once
// The paged display of the help files "$E/orv-help.N" (0 index, 1 options editor, 2 alias
// menu, 3 pager); the one-key help that shows them is the commands' (reader/commands/key_help.h).
//
// Contract: show_help_file returns whether the file could be opened. Callers redraw afterwards.

#include <string>
#include <string_view>

namespace orv {

struct Reader;
struct TextScreen;

enum HelpFile { HELP_INDEX = 0, HELP_OPTIONS = 1, HELP_ALIASES = 2, HELP_PAGER = 3 };

bool show_help_file(Reader& reader, int number);
// Shows a text file page by page; "q" at a page prompt stops.
bool show_text_file(TextScreen& screen, const std::string& path);

}  // namespace orv
