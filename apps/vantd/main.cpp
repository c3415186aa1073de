// vantd: the spooler. Sends the queued mail, fetches new mail, and while minimized does both on
// its own.
#include <chrono>
#include <string>
#include <vector>

#include "platform/win/win.h"
#include "resources/embedded.h"
#include "spooler/profile_login.h"
#include "spooler/socket_transport.h"
#include "spooler/spooler_window.h"

int main(int argc, char** argv) {
  std::vector<std::string> words(argv, argv + argc);
  blank_spooler_password(argc, argv);
  SpoolerLoginState login = spooler_command_line(words);
  if (resources::register_program("vantd") < 0) return 1;
  // Its clock counts in seconds: idle processing twice a second is plenty, and lets a
  // background spooler sleep.
  platform::win::set_idle_interval(std::chrono::milliseconds(500));
  SocketTransport transport;
  ProfileLogin login_step;
  SpoolerWindow window(login, login_step, transport);
  if (window.create(platform::win::SW_SHOWNORMAL) == 0) return 1;
  return platform::win::run_message_loop();
}
