// pop3: fetch the mail waiting on a POP3 server into a local mailbox.
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "spooler/pop3_command.h"

int main(int argc, char** argv) {
  std::vector<std::string> words(argv, argv + argc);
  // Blank a password given on the command line, so the process list shows it no longer than
  // it takes to start.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-p") == 0 && i + 1 < argc) {
      std::memset(argv[i + 1], 'x', std::strlen(argv[i + 1]));
    } else if (std::strncmp(argv[i], "-p", 2) == 0) {
      std::memset(argv[i] + 2, 'x', std::strlen(argv[i] + 2));
    }
  }
  return pop3_command(words, std::cin, std::cout, std::cerr);
}
