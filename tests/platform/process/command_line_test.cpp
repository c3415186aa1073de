/*
 * Checks that split_command_line breaks a line at runs of blanks and tabs and gives no words for
 * an empty or blank line. Quotes and shell characters stay in the words as ordinary text.
 */
#include "platform/process/command_line.h"

#include <gtest/gtest.h>

namespace {

struct Row {
  const char* line;
  std::vector<std::string> words;
};

TEST(CommandLineTest, SplitsAtBlanksAndTabsOnly) {
  const Row rows[] = {
      {"", {}},
      {" \t ", {}},
      {"tarvplay.exe c:\\tmp\\msg", {"tarvplay.exe", "c:\\tmp\\msg"}},
      {"  vi\t\tfile  ", {"vi", "file"}},
      {"pop3 -ualice -d -psecret mbox host:1100",
       {"pop3", "-ualice", "-d", "-psecret", "mbox", "host:1100"}},
      {"view \"my file\"", {"view", "\"my", "file\""}},  // no quoting
      {"a;b|c $HOME", {"a;b|c", "$HOME"}},               // no shell
  };
  for (const Row& row : rows) {
    EXPECT_EQ(platform::split_command_line(row.line), row.words) << '"' << row.line << '"';
  }
}

}  // namespace
