// vantd: the spooler. Sends the queued mail, fetches new mail, and while minimized does both on
// its own.
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win/win.h"
#include "resources/embedded.h"
#include "spooler/profile_login.h"
#include "spooler/socket_transport.h"
#include "spooler/spooler_window.h"

int main(int argc, char** argv) {
  std::vector<std::string> words(argv, argv + argc);
  // A password on the command line shows in the process list only until here.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-p") == 0 && i + 1 < argc) {
      std::memset(argv[i + 1], 'x', std::strlen(argv[i + 1]));
    } else if (std::strncmp(argv[i], "-p", 2) == 0) {
      std::memset(argv[i] + 2, 'x', std::strlen(argv[i] + 2));
    }
  }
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
