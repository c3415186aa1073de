#pragma once
// The full-screen options editor of the index command "o": lettered lines of options changed
// in place, ">" to save them to orv.rc, "?" for help, "i" to return.
//
// Contract: returns 1 when the sort order was changed (the folder has been re-sorted through
// `resort`), 0 when not, -1 for "x" (leave the reader at once).

#include "reader/core/reader.h"

namespace orv {

// Re-sorts the open folder by sort code `code` (the sortby option is already `code`).
using ResortFolder = void (*)(Reader& reader, int code);

int options_editor(Reader& reader, ResortFolder resort);

// The text of the editor's one-line help for `key`, empty when it has none.
const char* option_key_help(int key);

}  // namespace orv
