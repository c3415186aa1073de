#pragma once
// The pop3 program: the retriever with its command line, for callers outside the spooler (the
// reader's own fetch starts it and waits).
//
// The password comes from "-p VALUE", or from one line of standard input with "-p -", or else
// from the environment variable POP3_PASSWORD, so that it need not show in the process list.
// Lines for the message list go to `out`, error reports to `err` and, when the environment
// variable POP3_ERROR_FILE names a file (the reader names its "pop.err" there), to that file,
// which is removed at the start of every run. Nothing is left in the current directory.
// "pop3 -h" (or --help, -?) only prints the usage and leaves the error file alone.
//
// Returns the retriever's error code: 0 success, 1 failure, 13 refused by the server; 0 after
// the usage asked for.

#include <iosfwd>
#include <string>
#include <vector>

namespace orv {

int pop3_command(const std::vector<std::string>& words, std::istream& in, std::ostream& out,
                 std::ostream& err);

}  // namespace orv
