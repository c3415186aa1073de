/*
 * Turns the spooler's command line into a login state and derives from that state the directories,
 * the SMTP settings and the words of a fetch. The parser and the function that blanks the password
 * walk the arguments by the same rules, so a change to one must be made in the other.
 */
#include "spooler/spooler_login.h"

#include <cstring>
#include <iostream>

#include "common/profile.h"

namespace orv {

SpoolerLoginState spooler_command_line(const std::vector<std::string>& words) {
  SpoolerLoginState login;
  // Word 0 is the program's name.
  for (size_t w = 1; w < words.size(); ++w) {
    const std::string& word = words[w];
    if (word.size() < 2 || word[0] != '-') continue;
    char letter = word[1];
    if (letter != 'u' && letter != 'p' && letter != 's' && letter != 'h') continue;
    std::string value;
    if (word.size() > 2) {
      value = word.substr(2);
    } else if (w + 1 < words.size()) {
      // The next word is taken even if it starts with a dash: "-u -p x" makes "-p" the user, and
      // "x" is then passed over.
      value = words[++w];
    }
    switch (letter) {
      case 'u':
        login.user = value;
        break;
      case 's':
        login.mail_host = value;
        break;
      case 'h':
        login.home_dir = value;
        break;
      case 'p':
        if (value == "-") {
          std::getline(std::cin, value);
          // Input with CR LF line ends leaves the CR behind, which would otherwise become part of
          // the password.
          if (!value.empty() && value.back() == '\r') value.pop_back();
        }
        login.password = value;
        login.password_given = true;
        break;
    }
  }
  return login;
}

std::string spooler_user_root(const SpoolerLoginState& login) {
  if (!login.home_dir.empty()) return login.home_dir;
  return orv::default_home_dir();  // where the reader looks too
}

std::string spooler_spool_dir(const SpoolerLoginState& login) {
  return spooler_user_root(login) + "\\spool";
}

std::string spooler_mailbox(const SpoolerLoginState& login) {
  return spooler_user_root(login) + "\\" + login.user;
}

std::string spooler_folder_dir(const SpoolerLoginState& login) {
  return spooler_user_root(login) + "\\folders";
}

// Must run after the parser's copy is made: "-p -" becomes "-p x" here, and parsing that would
// give the password "x" instead of reading standard input.
void blank_spooler_password(int argc, char** argv) {
  for (int w = 1; w < argc; ++w) {
    const char* word = argv[w];
    if (word[0] != '-' || word[1] == '\0') continue;
    char letter = word[1];
    if (letter != 'u' && letter != 'p' && letter != 's' && letter != 'h') continue;
    char* value = nullptr;
    if (word[2] != '\0') {
      value = argv[w] + 2;
    } else if (w + 1 < argc) {
      // Stepping over the values of the other letters matters too: in "-u -pat" the second word is
      // the user's name, not a password "at".
      value = argv[++w];
    }
    // Overwrites in place up to the terminator, so the word keeps its length and stays within its
    // own storage.
    if (value != nullptr && letter == 'p') std::memset(value, 'x', std::strlen(value));
  }
}

SmtpSettings spooler_smtp_settings(const SpoolerLoginState& login) {
  SmtpSettings settings;
  settings.relay = login.security.smtp_host;
  settings.security = login.security.smtp_security;
  settings.user = login.security.smtp_user.empty() ? login.user : login.security.smtp_user;
  settings.password = login.password;
  settings.auth = login.security.smtp_auth;
  settings.ca_file = login.security.ca_file;
  settings.oauth_command = login.security.oauth_command;
  return settings;
}

std::vector<std::string> spooler_fetch_words(const SpoolerLoginState& login) {
  // The password as a word of its own: an empty one must not take the next word's place.
  std::vector<std::string> words = {"pop3", "-df" + login.user, "-p", login.password};
  for (std::string& option : orv::pop3_security_options(login.security))
    words.push_back(std::move(option));
  // The mailbox and the host follow the options as the last two words.
  words.push_back(spooler_mailbox(login));
  words.push_back(login.mail_host);
  return words;
}

}  // namespace orv
