#pragma once
// Starting programs, in the shape of the original window system's program start.
//
// Contract: both calls return the handle of the started task (32 or more; see task_list.h) or
// an error code below 32, and never 0:
//   2  file not found        5  file busy (being written)
//   8  out of memory         11 bad format (not executable, or no known format)
//
// `show` is a ShowWindow command. With a terminal hand-off set (terminal_handoff.h), every
// start except a hidden one (0, SW_HIDE) gives the child the terminal: it runs in the
// terminal's foreground, so keyboard signals reach it and not this program. A hidden child
// then reads its standard input from /dev/null. Without a hand-off children simply share the
// terminal with this program.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr int kStartHidden = 0;      // SW_HIDE
inline constexpr int kStartShowNormal = 1;  // SW_SHOWNORMAL

// Splits the command line at blanks and tabs (no shell, no quoting) and starts the program it
// names, found as program_search.h describes.
int WinExec(std::string_view command_line, int show);

// The same start from a ready argument vector, for callers that must pass words with blanks in
// them (a shell command line given to {"/bin/sh", "-c", command}).
int start_program(const std::vector<std::string>& argv, int show = kStartShowNormal);
// The same with `environment` ("NAME=value" words) added to the child's environment only, for
// a secret that must not show on its command line nor stay in this program's environment.
int start_program(const std::vector<std::string>& argv, int show,
                  const std::vector<std::string>& environment);
// The same with the child's error output (descriptor 2) going to `error_output`, an existing
// file that the caller made and reads afterwards; "" leaves it where it is.
int start_program(const std::vector<std::string>& argv, int show,
                  const std::vector<std::string>& environment, const std::string& error_output);

}  // namespace platform
