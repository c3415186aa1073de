// vantd: the spooler. Sends the queued mail, fetches new mail, and while minimized does both on
// its own.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "platform/win/win.h"
#include "resources/embedded.h"
#include "spooler/profile_login.h"
#include "spooler/socket_transport.h"
#include "spooler/spooler_window.h"

namespace {

// "-h" names the home directory, so a bare "-h" at the end (or --help, -?) asks for the usage.
bool asks_for_usage(const std::vector<std::string>& words) {
  for (size_t w = 1; w < words.size(); ++w) {
    if (words[w] == "--help" || words[w] == "-?") return true;
    if (words[w] == "-h" && w + 1 == words.size()) return true;
  }
  return false;
}

void print_usage() {
  std::fputs(
      "usage: vantd [-u user] [-p password | -p -] [-s mailhost[:port]] [-h homedir]\n"
      "\t-u user\t\tthe user's section of the profile WINORV.INI\n"
      "\t-p password\tthe POP3 password; \"-p -\" reads it from standard input\n"
      "\t\t\t(with -u and -p the login box is not shown)\n"
      "\t-s host\t\tthe mail server: POP3 server and SMTP relay\n"
      "\t-h homedir\tthe home directory (spool, incoming mailbox, folders)\n"
      "Minimized, vantd fetches every 30 seconds and sends every 45 seconds.\n"
      "TLS, SMTP AUTH and a separate SMTP relay: the keys PopSecurity, SmtpSecurity,\n"
      "SmtpHost, SmtpUser, SmtpAuth and CAFile of the profile (man WINORV.INI).\n"
      "IMAP, mail kept on the server and OAuth 2.0: PopProtocol, PopFolder, PopAuth, PopKeep\n"
      "and OAuthTokenCommand.\n",
      stdout);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> words(argv, argv + argc);
  orv::blank_spooler_password(argc, argv);
  if (asks_for_usage(words)) {
    print_usage();
    return 0;
  }
  orv::SpoolerLoginState login = orv::spooler_command_line(words);
  if (resources::register_program("vantd") < 0) return 1;
  // Its clock counts in seconds: idle processing twice a second is plenty, and lets a
  // background spooler sleep.
  platform::win::set_idle_interval(std::chrono::milliseconds(500));
  orv::SocketTransport transport;
  orv::SocketTransport fetch_transport;  // the IMAP fetch's own, which may stay in IDLE
  orv::ProfileLogin login_step;
  orv::SpoolerWindow window(
      login, login_step, transport, [] { return static_cast<long>(std::time(nullptr)); },
      &fetch_transport);
  if (window.create(platform::win::SW_SHOWNORMAL) == 0) return 1;
  return platform::win::run_message_loop();
}
