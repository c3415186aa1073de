#pragma once
// The user's own command lines (the print command, the editor, the shell escape) run as Linux
// programs run them: through "/bin/sh -c", so that redirections, pipes, quotes and "~" work.
// The package's own programs are started through WinExec instead.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// `word` in single quotes for the shell, a quote inside it written as '\''.
std::string shell_quoted(std::string_view word);

// `command` with `file` shell-quoted in place of its first "%s", else after a blank.
std::string command_with_file(std::string_view command, std::string_view file);

// The argument vector that runs `command_line` through the shell.
std::vector<std::string> shell_argv(std::string_view command_line);

// The same, followed by `prompt` and one key read on the terminal, so that the command's output
// stays in sight until the user has read it (the screen is redrawn once the child has ended).
// The exit status is the command's own.
std::vector<std::string> shell_argv_then_key(std::string_view command_line,
                                             std::string_view prompt);

}  // namespace platform
