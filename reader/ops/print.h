#pragma once
// 'p': the tagged messages, or the current one, written to the print file and handed to the
// user's print command.
//
// print_messages: 1 printed, 0 not (callers ignore it). write_print_file: true when written.

#include <cstdint>
#include <string>
#include <string_view>

namespace orv {

int16_t print_messages();
bool write_print_file(const std::string& path);
// The print command for `print_file`: the print option as a format when it holds "%s",
// else the option and the file name.
std::string print_command_for(std::string_view print_option, std::string_view print_file);
// tmpdir + "orvprint.tmp".
std::string print_file_name();

}  // namespace orv
