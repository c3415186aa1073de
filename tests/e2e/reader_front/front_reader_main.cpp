// The folder box over the stand-in start-up: what winorv's main does once the reader's
// reader_main is merged, for the tmux test and the demo until then.
#include <cstdio>
#include <string>

#include "reader/core/reader.h"
#include "reader/frontend/folder_box.h"
#include "resources/embedded.h"
#include "tests/e2e/reader_front/stand_in_start.h"

int main(int argc, char** argv) {
  std::string error;
  if (resources::register_program("winorv", &error) < 0) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  orv::Reader reader;
  return orv::run_folder_box(reader, argc, argv, orv_test::stand_in_start);
}
