#pragma once
// Copying a text file whole: to another file, or onto the end of an open stream.
//
// copy_file: 0 copied, 1 failed (a file that cannot be opened is the error text, a failed
// write is reported on the terminal). append_file: 0 appended, 1 the file to append cannot be
// opened (nothing written); a failed write or close of `dest` ends the program through
// write_failure_exit.

#include <string_view>

#include "platform/fs/dos_file.h"
#include "reader/screen/text_screen.h"

namespace orv {

struct Reader;

inline constexpr size_t copy_piece_size = 2560;

int copy_file(TextScreen& screen, std::string_view from, std::string_view to);
int append_file(Reader& reader, platform::DosFile& dest, std::string_view path);

}  // namespace orv
