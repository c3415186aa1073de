/*
 * Cuts a command line into words in one pass from left to right; " a  b" gives "a" and "b", and an
 * empty or all-blank line gives no words.
 */
#include "platform/process/command_line.h"

namespace platform {

std::vector<std::string> split_command_line(std::string_view command_line) {
  std::vector<std::string> words;
  size_t pos = 0;
  while (true) {
    pos = command_line.find_first_not_of(" \t", pos);
    if (pos == std::string_view::npos) break;
    size_t end = command_line.find_first_of(" \t", pos);
    if (end == std::string_view::npos) end = command_line.size();
    words.emplace_back(command_line.substr(pos, end - pos));
    pos = end;
  }
  return words;
}

}  // namespace platform
