#pragma once
// Reads the lines of one message of the open folder as the folder reader cut them: lines of
// at most 511 characters (a longer one arrives in parts), line ends removed, a Ctrl-Z ending
// the file. Each line read counts against the message's line count, which was counted the
// same way when the folder was read.
//
// Contract: false when the stream cannot be positioned at `offset` (nothing is read); true
// otherwise, also when `line` stopped early by returning false.

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/fs/dos_file.h"

namespace orv {

using MessageLineFn = std::function<bool(std::string_view line)>;

bool read_message_lines(platform::DosFile& file, int64_t offset, int32_t lines,
                        const MessageLineFn& line);

}  // namespace orv
