/*
 * Checks the command line that hand_off_command builds from a set of words. dos_words supplies the
 * same words to each test and leaves just the recipients and the spool directory open, while
 * recipient_of_length makes lists that land exactly on either side of the limit. The table
 * compares both forms the command holds: the one with the recipients written out and the one that
 * names a file instead.
 */
#include "reader/compose/hand_off.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

// A quoted recipient of `length` characters, quotes included.
std::string recipient_of_length(size_t length) {
  // The opening quote and the closing @x" take four characters, so 24 gives twenty letters a. The
  // length must be at least 4, because the subtraction is unsigned and would wrap.
  return "\"" + std::string(length - 4, 'a') + "@x\"";
}

HandOffWords dos_words(std::string recipients, std::string spool_dir = "c:\\orv\\spool") {
  HandOffWords words;
  words.bin_dir = "c:\\orv";
  words.spool_dir = std::move(spool_dir);
  words.data_path = "c:\\orv\\tmp\\deadmail";
  words.mail_server = "relay";
  words.sender = "joe@h";
  words.recipients = std::move(recipients);
  words.recipients_file = "c:\\orv\\tmp\\rcpts.$$$";
  return words;
}

// "c:\orv\sendmail c:\orv\tmp\deadmail relay joe@h " is 48 characters: a recipient list of 24
// makes the string 72 long, one of 25 makes it 73.
TEST(HandOff, RecipientsGoToAFileOnlyPastSeventyTwoCharacters) {
  const std::string start =
      "c:\\orv\\sendmail -s c:\\orv\\spool c:\\orv\\tmp\\deadmail relay joe@h ";
  const std::string file_form = start + "-c:\\orv\\tmp\\rcpts.$$$";
  struct Row {
    const char* name;
    HandOffWords words;
    size_t length_without_switch;  // what the limit is measured on
    bool in_file;
  };
  const Row rows[] = {
      {"one short recipient", dos_words("\"bob@x\""), 55, false},
      {"71 characters", dos_words(recipient_of_length(23)), 71, false},
      {"72 characters", dos_words(recipient_of_length(24)), 72, false},
      {"73 characters", dos_words(recipient_of_length(25)), 73, true},
      {"two recipients past the limit",
       dos_words(recipient_of_length(24) + " " + recipient_of_length(24)), 97, true},
      {"a long spool directory does not count",
       dos_words(recipient_of_length(24), "c:\\" + std::string(90, 's')), 72, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    HandOffCommand command = hand_off_command(row.words);
    const std::string spool_switch = " -s " + row.words.spool_dir;
    const std::string program = "c:\\orv\\sendmail";
    EXPECT_EQ(
        command.with_recipients,
        program + spool_switch + " c:\\orv\\tmp\\deadmail relay joe@h " + row.words.recipients);
    // Taking out " -s " and the directory, 16 characters for c:\orv\spool, leaves the length that
    // the limit applies to: a full string of 88 characters counts as 72.
    EXPECT_EQ(command.with_recipients.size() - spool_switch.size(), row.length_without_switch);
    if (row.in_file) {
      EXPECT_EQ(
          command.with_file,
          program + spool_switch + " c:\\orv\\tmp\\deadmail relay joe@h -c:\\orv\\tmp\\rcpts.$$$");
    } else {
      // When the recipients fit, the file form stays empty instead of being built as an
      // alternative.
      EXPECT_EQ(command.with_file, "");
    }
  }
  // The two forms written out once, at the boundary.
  EXPECT_EQ(hand_off_command(dos_words(recipient_of_length(24))).with_recipients,
            start + "\"aaaaaaaaaaaaaaaaaaaa@x\"");
  EXPECT_EQ(hand_off_command(dos_words(recipient_of_length(25))).with_file, file_form);
}

TEST(HandOff, NoSpoolSwitchWithoutASpoolDirectory) {
  // An empty spool directory must drop the switch as well as its value, or -s would take the data
  // path as its argument.
  HandOffCommand command = hand_off_command(dos_words("\"bob@x\"", ""));
  EXPECT_EQ(command.with_recipients,
            "c:\\orv\\sendmail c:\\orv\\tmp\\deadmail relay joe@h \"bob@x\"");
}

}  // namespace
}  // namespace orv
