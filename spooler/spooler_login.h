#pragma once
// Who the spooler works for: the login state of the spooler window, its command line, and the
// places derived from it.

#include <string>
#include <vector>

#include "platform/win/win_types.h"

struct SpoolerLoginState {
  std::string user;
  std::string password;
  std::string mail_host;
  std::string home_dir;
  bool password_given = false;  // -p on the command line (an empty password counts)
};

// "-u user -p password -s host -h home": each letter takes the rest of its word or the next
// word; other words are passed over. "-p -" reads the password from the first line of standard
// input instead, so that it need not show in the process list.
SpoolerLoginState spooler_command_line(const std::vector<std::string>& words);

// Overwrites the password in argv wherever spooler_command_line takes it ("-pX", "-p X"), so
// the process list does not show it. Call after copying the words.
void blank_spooler_password(int argc, char** argv);

// The user's directory: the home directory, or the default the reader takes too when none is
// known (orv::default_home_dir()).
std::string spooler_user_root(const SpoolerLoginState& login);
std::string spooler_spool_dir(const SpoolerLoginState& login);   // <root>\spool
std::string spooler_mailbox(const SpoolerLoginState& login);     // <root>\<user>
std::string spooler_folder_dir(const SpoolerLoginState& login);  // <root>\folders

// The profile and login box of the user, as the window asks for them.
class SpoolerLogin {
 public:
  virtual ~SpoolerLogin() = default;
  // Fills the still-empty mail host and home directory of a user whose name is known.
  virtual void read_profile(SpoolerLoginState& login) = 0;
  // Shows the login box filled with what is known; 1 when finished with Done (the state then
  // holds what was entered), anything else when cancelled.
  virtual int login_box(platform::win::HWND owner, SpoolerLoginState& login) = 0;
};
