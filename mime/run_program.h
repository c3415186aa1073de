#pragma once
// Starting a mailcap command and, when asked, waiting for it.
//
// A mailcap command line is a shell command (RFC 1524): it runs as /bin/sh -c COMMAND, its
// substituted values already quoted (command_template.h).
//
// Contract of run_and_wait: 0 after waiting (or when the started task could not be found in the
// task list), the task handle (32 or more) when not waiting, or the start's error code minus 32
// (a negative value) when the program could not be started; failures are shown through
// show_trace. `task_r`, when given, gets the handle of the task started (0 when none was), so
// that a caller can tell whether a wait cut short (the program is quitting) left it running.
//
// A waited command's error output goes to a private file; when the command ends with a failing
// exit status the user is told, with its last line of error output: a command the shell could
// not run (126, 127: "see" not installed) in a Trace message that names the program, any
// other failure that said why in the Info list.

#include <string>
#include <string_view>

namespace mime {

int run_and_wait(std::string_view command_line, bool wait, int* task_r = nullptr);

// What the user is told of a command that ended with `exit_status` after writing
// `error_output`; "" when there is nothing to tell (status 0). `trace_r` is set when it is
// worth a Trace message rather than an Info line.
std::string failure_text(std::string_view command_line, int exit_status,
                         std::string_view error_output, bool& trace_r);

}  // namespace mime
