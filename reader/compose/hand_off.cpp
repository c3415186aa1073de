#include "reader/compose/hand_off.h"

namespace orv {

HandOffCommand hand_off_command(const HandOffWords& words) {
  const std::string program = words.bin_dir + "\\sendmail";
  const std::string message = " " + words.data_path + " " + words.mail_server + " " + words.sender;
  // Without a directory of its own the spool writer takes SPOOL, ORV or its default.
  const std::string spool_switch = words.spool_dir.empty() ? "" : " -s " + words.spool_dir;
  HandOffCommand command;
  command.with_recipients = program + spool_switch + message + " " + words.recipients;
  size_t length = program.size() + message.size() + 1 + words.recipients.size();
  if (length > hand_off_length_limit)
    command.with_file = program + spool_switch + message + " -" + words.recipients_file;
  return command;
}

}  // namespace orv
