#pragma once
// Formatted printing that lands in the terminal window: the reader's standard output and error
// streams are routed there. Text printed while no terminal window exists is held: the next
// terminal window shows it first, or the program prints it on its standard output when it ends
// (after the window system has given the terminal back), so start-up messages are not lost.

#include <cstdio>
#include <string>

namespace orv {

class TerminalPort;

// Where the process's standard output and error streams go from now on (null: nowhere yet, so
// held); returns the previous port. One per process, as those streams are, whatever screens
// exist: the terminal window that shows the reader's screen routes them to itself.
TerminalPort* route_standard_output(TerminalPort* port);

// Returns the formatted length.
int terminal_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// stdout and stderr go to the terminal; any other stream is written normally.
int terminal_fprintf(std::FILE* stream, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
void terminal_perror(const char* text);

// Writes the held text to the process's standard output; called as the program ends.
void flush_held_terminal_output();
// The held text, no longer held: for a caller that runs the reader's code many times in one
// process without a terminal (a fuzz target), which would otherwise hold all it ever printed.
std::string take_held_terminal_output();

}  // namespace orv
