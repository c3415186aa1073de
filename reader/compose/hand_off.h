#pragma once
// The command string a composed message is handed to the spool writer with:
//   BIN\sendmail -s SPOOL DATA SERVER SENDER RECIPIENTS
// and, when that would be too long, the form that names a file of recipients instead
//   BIN\sendmail -s SPOOL DATA SERVER SENDER -FILE
// "-s SPOOL" names the spool directory vantd reads (left out when none is given). It is no part of
// the length that decides between the two forms: that is the length of the string without it, which
// a recipient list passes at 73 characters.

#include <string>

namespace orv {

struct HandOffWords {
  std::string bin_dir;          // the program directory; "\sendmail" is put after it
  std::string spool_dir;        // may be empty
  std::string data_path;        // the finished message
  std::string mail_server;      // the popserver option
  std::string sender;           // user@host
  std::string recipients;       // quoted words, one blank between them
  std::string recipients_file;  // where the recipients go when the string is too long
};

struct HandOffCommand {
  std::string with_recipients;  // the recipients on the command line
  std::string with_file;        // "-FILE" in their place; empty when the first is short enough
};

inline constexpr size_t hand_off_length_limit = 72;

HandOffCommand hand_off_command(const HandOffWords& words);

}  // namespace orv
