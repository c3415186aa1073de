#pragma once
// Starting a mailcap command and, when asked, waiting for it.
//
// A mailcap command line is a shell command (RFC 1524): it runs as /bin/sh -c COMMAND, its
// substituted values already quoted (command_template.h).
//
// Contract of run_and_wait: 0 after waiting (or when the started task could not be found in the
// task list), the task handle (32 or more) when not waiting, or the start's error code minus 32
// (a negative value) when the program could not be started; failures are shown through
// show_trace.

#include <string_view>

namespace mime {

int run_and_wait(std::string_view command_line, bool wait);

}  // namespace mime
