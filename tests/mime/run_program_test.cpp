/*
 * Feeds mime::failure_text one command with a table of exit statuses and captured error output,
 * then compares the returned message and the flag it hands back through its last argument. Since
 * the command is the same in each row, the differences come from the status and the error output
 * alone.
 */
#include "mime/run_program.h"

#include <gtest/gtest.h>

namespace {

TEST(RunProgram, WhatAFailedCommandIsReportedAs) {
  struct Row {
    int status;
    // Not all of this need appear in the message: with status 3 the line "first" is dropped and
    // just the last line is quoted.
    const char* error_output;
    bool trace;
    const char* text;
  } rows[] = {
      {0, "a warning\n", false, ""},
      {127, "/bin/sh: 1: see: not found\n", true,
       "Cannot run \"see\": it is not installed or not on the search path.\n"
       "/bin/sh: 1: see: not found\nsee '/tmp/x'"},
      {127, "bash: line 1: see: command not found\n\n", true,
       "Cannot run \"see\": it is not installed or not on the search path.\n"
       "bash: line 1: see: command not found\nsee '/tmp/x'"},
      // Without the shell's line the command's first word is named.
      {127, "", true,
       "Cannot run \"see\": it is not installed or not on the search path.\nsee '/tmp/x'"},
      {126, "/bin/sh: 1: ./viewer: Permission denied\n", true,
       "Cannot run \"./viewer\": it is not a program that can be run.\n"
       "/bin/sh: 1: ./viewer: Permission denied\nsee '/tmp/x'"},
      {3, "first\nxdg-open: no method available for opening '/tmp/x'\n", true,
       "The command failed (exit status 3):\nxdg-open: no method available for opening '/tmp/x'\n"
       "see '/tmp/x'"},
      {1, "", false, "The command ended with exit status 1."},
  };
  for (const Row& r : rows) {
    // Starts as the opposite of the expected value, so a call that leaves the flag untouched fails
    // the row.
    bool trace = !r.trace;
    EXPECT_EQ(mime::failure_text("see '/tmp/x'", r.status, r.error_output, trace), r.text)
        << r.status << " " << r.error_output;
    EXPECT_EQ(trace, r.trace) << r.status << " " << r.error_output;
  }
}

}  // namespace
