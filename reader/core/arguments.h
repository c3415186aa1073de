#pragma once
// The command line of the reader: options "?acd:f:hkKms:U:u:Vvwz" and addresses.
//
// next_option returns the next option letter, '?' for an unknown letter or a missing argument
// (reported on the error stream), or -1 at the end of the options. parse_arguments fills
// the reader's startup_flags and returns the requested folder; -h, -?, -v and the address and
// subject errors end the program.

#include <string>

namespace orv {

struct Reader;

struct OptionScanner {
  int next_index = 1;    // next argument to look at
  int position = 1;      // inside a combined argument
  std::string argument;  // the option's argument
  int last_letter = 0;
  int print_errors = 1;
};

int next_option(OptionScanner& scanner, int argc, char** argv, const char* option_letters);

std::string parse_arguments(Reader& reader, int argc, char** argv, std::string& address_list_out);

void print_usage();
void print_version();

}  // namespace orv
