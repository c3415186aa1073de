#pragma once
// One-key help of the index and the builtin pager, and the paged display of the help files
// "$E/orv-help.N" (0 index, 1 options editor, 2 alias menu, 3 pager).
//
// Contract: key_help returns 1 when it ended by showing the help file, 0 when it ended with
// "."; show_help_file returns whether the file could be opened. Callers redraw afterwards.

#include <string>
#include <string_view>

namespace orv {

struct TextScreen;

enum class HelpContext { index, pager };

enum HelpFile { HELP_INDEX = 0, HELP_OPTIONS = 1, HELP_ALIASES = 2, HELP_PAGER = 3 };

// The one-line explanation of `key` (a key code as read_key gives it) in `context`.
std::string key_help_text(HelpContext context, int key);

int key_help(HelpContext context);
bool show_help_file(TextScreen& screen, int number);
// Shows a text file page by page; "q" at a page prompt stops.
bool show_text_file(TextScreen& screen, const std::string& path);

}  // namespace orv
