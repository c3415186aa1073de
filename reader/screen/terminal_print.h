#pragma once
// Formatted printing that lands in the terminal window: the reader's standard output and error
// streams are routed there. Before a terminal window exists the text goes to the process's own
// stream, so start-up messages are not lost.

#include <cstdio>

namespace orv {

// Returns the formatted length.
int terminal_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// stdout and stderr go to the terminal; any other stream is written normally.
int terminal_fprintf(std::FILE* stream, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
void terminal_perror(const char* text);

}  // namespace orv
