// pop3: fetch the mail waiting on a POP3 server into a local mailbox.
#include <iostream>
#include <string>
#include <vector>

#include "spooler/pop3_arguments.h"
#include "spooler/pop3_command.h"

int main(int argc, char** argv) {
  std::vector<std::string> words(argv, argv + argc);
  orv::blank_password_arguments(argc, argv);
  return orv::pop3_command(words, std::cin, std::cout, std::cerr);
}
