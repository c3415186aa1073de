#pragma once
// Splitting a program start's command line into words, as the original program start did:
// at runs of blanks and tabs, with no quoting and no shell.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

std::vector<std::string> split_command_line(std::string_view command_line);

}  // namespace platform
