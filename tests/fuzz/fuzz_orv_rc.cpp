// The lines of an options file (orv.rc) through the option reader, as start-up reads them.
// Whatever a line holds is reported and reading goes on; the limits that end the program end
// only this input.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "reader/config/options.h"
#include "reader/core/exitprog.h"
#include "reader/core/read_options.h"
#include "reader/core/reader.h"
#include "reader/core/weed.h"
#include "reader/screen/terminal_print.h"
#include "tests/fuzz/exit_throwing_front_end.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  orv_fuzz::isolate_environment();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  orv::take_held_terminal_output();  // what the input before printed, with no terminal to show it
  orv::Reader reader;
  orv_fuzz::install_exit_throwing_front_end(reader);
  reader.paths.user_name = "joe";
  reader.paths.home_dir = orv_fuzz::scratch_dir();
  reader.paths.incoming_mailbox = orv_fuzz::scratch_file("joe");
  reader.environment.variables = {{"TMPDIR", orv_fuzz::scratch_dir()}};
  try {
    orv::set_option_defaults(reader);
    orv::read_options_text(reader, std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const orv_fuzz::ProgramExit&) {
  }
  return 0;
}
