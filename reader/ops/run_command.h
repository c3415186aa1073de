#pragma once
// Runs an outside program from a command line (no command interpreter in front) and waits,
// still dispatching window messages, until its task has gone.
//
// Contract: 0 when the program was started and has ended, whatever its own exit status;
// otherwise the program start's error code (below 32), with
// "The command returned exit status %d.\n" as the error text.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reader/screen/text_screen.h"

namespace orv {

struct Reader;

// The command line is copied into a block of dosmalloc's for the call.
int16_t run_command(Reader& reader, std::string_view command_line);

// The same start from ready words, with `environment` ("NAME=value") given to the child only.
// `exit_status_r` receives the program's own exit status (-1 when it is not known).
int16_t run_program(TextScreen& screen, const std::vector<std::string>& argv,
                    const std::vector<std::string>& environment, int& exit_status_r);

// A command option (print, editor) as the shell takes it: the option's expansion leaves its
// first word, the program, a DOS-style path ("\home\joe\bin\ed"), which becomes the Linux path.
std::string option_command_line(std::string_view expanded_option);

// A command line of the user's own (print, editor, shell escape) run through "/bin/sh -c" and
// waited for. The result is run_command's; `exit_status_r` gets the shell's exit status (127:
// the program was not found, -1 when not known). With `error_output` (a native path) the
// command's error output goes to that file, made afresh here, for the caller to show.
int16_t run_shell_command(TextScreen& screen, std::string_view command_line, int& exit_status_r,
                          const std::string& error_output = "");

// The same for a command whose output the user reads: on a terminal handed to the command, the
// command itself ends with `prompt` and waits for a key there. True when it did (the caller then
// asks no more).
bool run_shell_command_then_key(TextScreen& screen, std::string_view command_line,
                                std::string_view prompt, int16_t& status_r, int& exit_status_r);

// The last line that `error_output` holds, blanks around it removed; "" when there is none.
std::string last_error_line(const std::string& error_output);

}  // namespace orv
