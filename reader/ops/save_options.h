#pragma once
// Writing every option back to orv.rc, in a fixed order and layout that reads back to the same
// settings, each option under its comment lines from the notes file "$E\orvrc.inf".
//
// The file is replaced whole: the new contents go to a fresh file (mode 0600, it holds the
// scrambled POP password) in the same directory, are flushed to disk, and only then is the old
// file moved to the backup "$E\$U\orvrc.old" (a failure there is ignored) and the new one
// renamed into place. A failed write leaves the old file as it was.
//
// Contract: save_options returns 1 when the file was written, 0 when not; either way the
// message line says which ("Options saved in file %s." or the error).

#include <string>

#include "reader/core/reader.h"

namespace orv {

int save_options(Reader& reader);

// The text save_options writes, with the comments from the notes file at `notes_path` (none
// when it cannot be opened). Fills the notes positions of the option table.
std::string options_file_text(const Reader& reader, const std::string& notes_path);

}  // namespace orv
