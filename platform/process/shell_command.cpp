#include "platform/process/shell_command.h"

namespace platform {

std::string shell_quoted(std::string_view word) {
  std::string out = "'";
  for (char c : word) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  out += '\'';
  return out;
}

std::string command_with_file(std::string_view command, std::string_view file) {
  std::string quoted = shell_quoted(file);
  size_t at = command.find("%s");
  if (at == std::string_view::npos) return std::string(command) + " " + quoted;
  // Only the first "%s" takes the name: the rest is the user's own text, not a format.
  return std::string(command.substr(0, at)) + quoted + std::string(command.substr(at + 2));
}

std::vector<std::string> shell_argv(std::string_view command_line) {
  return {"/bin/sh", "-c", std::string(command_line)};
}

std::vector<std::string> shell_argv_then_key(std::string_view command_line,
                                             std::string_view prompt) {
  // The command runs in a shell of its own, so that its "exit" still reaches the prompt; the
  // key is read with the terminal in raw mode and the modes are put back afterwards.
  static constexpr const char* script =
      "/bin/sh -c \"$1\"; status=$?; printf '%s' \"$2\"; "
      "modes=$(stty -g 2>/dev/null); stty raw -echo 2>/dev/null; "
      "dd bs=1 count=1 >/dev/null 2>&1; stty \"$modes\" 2>/dev/null; exit $status";
  return {"/bin/sh", "-c", script, "sh", std::string(command_line), std::string(prompt)};
}

}  // namespace platform
