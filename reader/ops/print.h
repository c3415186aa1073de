#pragma once
// 'p': the tagged messages, or the current one, written to the print file and handed to the
// user's print command, which runs through the shell; the print file is removed afterwards and
// a command that fails is reported with its exit status and its last line of error output.
//
// print_messages: 1 printed, 0 not (callers ignore it). write_print_file: true when written.

#include <cstdint>
#include <string>
#include <string_view>

#include "reader/core/reader.h"

namespace orv {

int16_t print_messages(Reader& reader);
bool write_print_file(Reader& reader, const std::string& path);
// The print command for `print_file` (shell-quoted): the print option with the name in place
// of its first "%s", else the option and the name.
std::string print_command_for(std::string_view print_option, std::string_view print_file);
// The print command to use for the print option: the default "print %s" becomes "lpr %s" when
// there is no "print" program but lpr is there.
std::string print_command_option(std::string_view option);
// tmpdir + "orvprint.tmp".
std::string print_file_name(const Options& options);

}  // namespace orv
