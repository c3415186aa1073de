// showcase [result-file]: the window system's controls to try by hand (ORV_DISPLAY=tty in a
// terminal) or to drive from a script (headless). Prints what the controls held at the end,
// and writes it to result-file when one is named.

#include <cstdio>
#include <string>

#include "platform/win/win.h"
#include "resources/embedded.h"
#include "showcase_values.h"
#include "showcase_window.h"

int main(int argc, char** argv) {
  using namespace platform::win;
  std::string error;
  if (resources::register_program("showcase", &error) < 0) {
    std::fprintf(stderr, "showcase: %s\n", error.c_str());
    return 1;
  }
  showcase::ShowcaseValues values;
  if (!showcase::create_showcase_window(values)) {
    std::fprintf(stderr, "showcase: cannot create the main window\n");
    return 1;
  }
  int code = run_message_loop();
  // Give the terminal back before printing on it.
  set_backend(nullptr);
  std::string report = showcase::format_values(values);
  std::fputs(report.c_str(), stdout);
  if (argc > 1) {
    if (std::FILE* f = std::fopen(argv[1], "w")) {
      std::fputs(report.c_str(), f);
      std::fclose(f);
    } else {
      std::perror(argv[1]);
      return 1;
    }
  }
  return code;
}
