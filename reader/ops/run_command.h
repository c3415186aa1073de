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

namespace orv {

int16_t run_command(std::string_view command_line);

// The same start from ready words, with `environment` ("NAME=value") given to the child only.
// `exit_status_r` receives the program's own exit status (-1 when it is not known).
int16_t run_program(const std::vector<std::string>& argv,
                    const std::vector<std::string>& environment, int& exit_status_r);

}  // namespace orv
