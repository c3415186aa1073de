#pragma once
// The one-key help of the index and of the builtin pager: the user presses a key and reads its
// row's help line, '?' shows the context's help file, '.' leaves.

#include <string>

namespace orv {

struct Reader;
struct TextScreen;

enum class HelpContext { index, pager };

// How the help ended; the caller redraws more after the help file.
enum class HelpEnd { dot, help_file };

// The one-line explanation of `key` (a key code as read_key gives it) in `context`.
[[nodiscard]] std::string key_help_text(HelpContext context, int key);

HelpEnd key_help(Reader& reader, HelpContext context);

}  // namespace orv
