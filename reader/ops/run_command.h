#pragma once
// Runs an outside program from a command line (no command interpreter in front) and waits,
// still dispatching window messages, until its task has gone.
//
// Contract: 0 when the program was started and has ended, whatever its own exit status;
// otherwise the program start's error code (below 32), with
// "The command returned exit status %d.\n" as the error text.

#include <cstdint>
#include <string_view>

namespace orv {

int16_t run_command(std::string_view command_line);

}  // namespace orv
