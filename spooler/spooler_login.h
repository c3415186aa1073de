#pragma once
// Who the spooler works for: the login state of the spooler window, its command line, and the
// places derived from it.

#include <string>
#include <vector>

#include "common/mail_security.h"
#include "platform/win/win_types.h"
#include "spooler/smtp_sender.h"

struct SpoolerLoginState {
  std::string user;
  std::string password;
  std::string mail_host;
  std::string home_dir;
  bool password_given = false;              // -p on the command line (an empty password counts)
  orv::MailSecuritySettings security = {};  // TLS, AUTH and the SMTP relay, from the profile
  std::string security_problem = {};        // a setting that was not understood: nothing connects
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
  // Fills login.security (and login.security_problem) for the user; the default asks for
  // nothing new.
  virtual void read_security(SpoolerLoginState& login) {
    login.security = {};
    login.security_problem.clear();
  }
};

// The SMTP sender's settings for the logged-in user: the relay, TLS and AUTH of the profile,
// with the login's name and password for AUTH unless SmtpUser names another.
SmtpSettings spooler_smtp_settings(const SpoolerLoginState& login);
// The words of a fetch, with the profile's TLS choices as pop3 options.
std::vector<std::string> spooler_fetch_words(const SpoolerLoginState& login);
