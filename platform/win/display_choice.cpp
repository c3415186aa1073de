// The one place that knows both backends and chooses between them.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/win/backend.h"
#include "platform/win/headless_backend.h"
#include "platform/win/tty/tty_backend.h"

namespace platform::win {

std::string_view chosen_display() {
  const char* display = std::getenv("ORV_DISPLAY");
  if (display && std::string_view(display) == "headless") return "headless";
  if (display && std::string_view(display) == "tty") return "tty";
  // An empty value counts as unset and gets no message. Any other unknown value is reported but is
  // not fatal: the choice then falls to the terminal test below.
  if (display && *display) {
    std::fprintf(stderr, "ORV_DISPLAY=%s is neither tty nor headless\n", display);
  }
  // Both standard input and standard output must be terminals, so redirecting either one is enough
  // to select headless.
  return isatty(0) && isatty(1) ? "tty" : "headless";
}

std::unique_ptr<Backend> make_backend_from_environment() {
  if (chosen_display() == "tty") {
    if (auto tty = tty::make_tty_backend()) return tty;
    std::fprintf(stderr, "the terminal cannot be used; running headless\n");
  }
  return make_headless_backend_from_environment();
}

}  // namespace platform::win
