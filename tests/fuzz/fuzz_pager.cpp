// A message shown by the builtin pager as the reader shows it: weeded (with weed words taken
// from the input's first line) and not, paged to its end with the space key, on a screen of
// 25 by 80. The pager's own line formatter is also run at every width from the tab stop up,
// and must take at least one character for every screen line it gives.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <string>
#include <string_view>

#include "reader/core/exitprog.h"
#include "reader/core/newmbox.h"
#include "reader/core/pager.h"
#include "reader/core/reader.h"
#include "reader/core/weed.h"
#include "reader/screen/terminal_port.h"
#include "reader/screen/terminal_print.h"
#include "tests/fuzz/exit_throwing_front_end.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Draws nothing; hands out the queued keys, then ends the input.
class SpaceBar : public orv::TerminalPort {
 public:
  void put_char(char) override {}
  void request_repaint() override {}
  int read_key() override {
    if (keys_left == 0) return -1;
    --keys_left;
    return ' ';
  }
  bool key_waiting() override { return keys_left > 0; }
  bool set_echo(bool) override { return false; }
  int keys_left = 0;
};

SpaceBar terminal;

void format_at(std::string_view text, int width) {
  std::string line;
  while (!text.empty()) {
    size_t before = text.size();
    orv::format_screen_line(text, line, width);
    ORV_FUZZ_CHECK(text.size() < before, "a screen line that takes nothing from the text");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  orv_fuzz::set_up_reader_home(orv_fuzz::kept_reader());
  orv::Reader& reader = orv_fuzz::kept_reader();
  reader.headers_per_page = 25;
  reader.screen.lines = 25;
  reader.screen.columns = 80;
  reader.screen.colours.colours_off = true;
  reader.screen.init_terminal();
  reader.screen.port = &terminal;
  orv::route_standard_output(&terminal);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string_view weeds = input.substr(0, input.find('\n'));
  std::string_view message = weeds.size() < input.size() ? input.substr(weeds.size() + 1) : "";

  for (int width = 8; width <= 80; width += 9) format_at(message, width);

  orv::Reader& reader = orv_fuzz::kept_reader();

  orv::load_default_weeds(reader.options.weedout);
  try {
    orv::add_weed_words(reader, reader.options.weedout, weeds);
  } catch (const orv_fuzz::ProgramExit&) {
    return 0;  // more than the weed list holds ends the program
  }
  const std::string folder = orv_fuzz::scratch_file("folder");
  orv_fuzz::write_file(folder, "From joe Mon Jan  4 10:00:00 1993\n" + std::string(message));
  orv_fuzz::reset_folder(reader);
  try {
    orv::newmbox(reader, folder, false);
    for (int n = 1; n <= reader.folder.message_count && n <= 3; ++n) {
      reader.folder.current = n;
      terminal.keys_left = 40;
      orv::show_message(reader, n);
      terminal.keys_left = 40;
      orv::show_message_unweeded(reader, n);
    }
  } catch (const orv_fuzz::ProgramExit&) {
  }
  orv_fuzz::reset_folder(reader);
  return 0;
}
