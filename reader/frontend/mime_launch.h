#pragma once
// Starting the MIME programs from the reader and waiting for them while the folder box stays
// disabled but keeps dispatching messages.
//
// run_and_wait returns 0 after waiting (also when the started task could not be found), 0 when
// not waiting, or the WinExec result minus 32 (negative) when the program could not be
// started; failures are shown in message boxes. view_with_mime_viewer returns 1,
// compose_with_mime_composer 0; it refuses (with a message box) a file name that the command line
// would split or cut short, since the composer overwrites the file it is named.

#include <string>
#include <string_view>

#include "platform/win/win_types.h"

namespace orv {

// `owner` (the folder box; 0 for none) owns the message boxes and is disabled while waiting.
int run_and_wait(platform::win::HWND owner, std::string_view command_line, bool wait);
int view_with_mime_viewer_program(platform::win::HWND owner, const std::string& file);
int compose_with_mime_composer(platform::win::HWND owner, const std::string& file);

// The command lines, in the 82-byte buffer that bounds the file name.
std::string mime_viewer_command(const std::string& file);
std::string mime_composer_command(const std::string& file);

}  // namespace orv
