#pragma once
// What start-up settles for a reader (members of Reader): the command-line switches, who the
// user is and where the user's files live.

#include <string>

namespace orv {

struct StartupFlags {
  int arrow_cursor = 0;          // -a; option "arrow"
  int check_only = 0;            // -c
  int debug_level = 0;           // -d n, always reset to 0
  std::string requested_folder;  // -f name
  int keypad = 0;                // -k, -K
  int softkeys = 0;              // -K; option "softkeys"
  int menu_shown = 1;            // -m sets 0; option "menu"
  std::string batch_subject;     // -s subject
  std::string user_override;     // -u name, -U name
  int voyeur = 0;                // -V
  int warnings = 1;              // -w sets 0
  int zero_exit = 0;             // -z; cleared again when addresses are given
  int send_only = 0;             // one per address argument, unless -c
  std::string address_list;      // the addresses joined by single blanks (at most 256 characters)
};

struct ReaderPaths {
  std::string user_name;
  std::string home_dir;
  std::string orv_dir;    // the package directory, $E
  std::string drive;      // "c:" or the drive of orv_dir
  std::string bin_dir;    // "$E\bin\" expanded
  std::string mail_home;  // where incoming mailboxes live; home_dir unless set
  std::string incoming_mailbox;
  std::string spool_dir;
  std::string host_name;
  std::string domain;  // with a leading '.'
  std::string host_full_name;
  std::string smtp_host;  // the profile's SmtpHost: the relay when no popserver is known
};

inline constexpr const char* version_name = "IBM-PC Windows v1";

}  // namespace orv
