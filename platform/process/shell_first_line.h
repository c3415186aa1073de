#pragma once
// Runs a shell command line (/bin/sh -c) with no input and takes the first line it writes to its
// standard output, as mail programs take a password or token from a helper the user names. What
// the command writes goes through a pipe only: it never appears on a command line or in a file.
//
// Returns 1 with the line (without its line end) in `line_r`; 0 when the command could not be
// run, failed (a status other than 0), wrote no line, or did not end within `timeout_ms` (then
// it is killed); `error_r` says which, never quoting the output.

#include <string>

namespace platform {

int shell_first_line(const std::string& command, int timeout_ms, std::string& line_r,
                     std::string& error_r);

}  // namespace platform
