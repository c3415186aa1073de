// Scrambles standard input line by line with the key of argv[1], from one set-up, for the
// independent implementation of cipher_vectors_test.py to compare with. "-" as a line restarts
// the key stream.
#include <cstdio>
#include <iostream>
#include <string>

#include "common/message_scrambler.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: cipher_lines KEY < lines\n");
    return 2;
  }
  orv::CipherState state;
  state.remembered_key = argv[1];
  orv::restart_key_stream(state);
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line == "-") {
      orv::restart_key_stream(state);
      continue;
    }
    line += '\n';
    orv::cipher_line(line, state);
    std::cout << line;
  }
  return 0;
}
