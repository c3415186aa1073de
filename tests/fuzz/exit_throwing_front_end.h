#pragma once
// The front end the reader's fuzz targets install: an input that makes the reader end (a header
// block running into the end of a message) ends only that input, by ProgramExit. And the home
// those targets read and write in.

#include <filesystem>
#include <string>

#include "reader/config/options.h"
#include "reader/core/front_end.h"
#include "reader/core/reader_state.h"
#include "tests/fuzz/fuzz_support.h"

namespace orv_fuzz {

class ExitThrowingFrontEnd : public orv::FrontEnd {
 public:
  void program_ending(int code) override { throw ProgramExit{code}; }
};

// Makes one the reader's front end for the rest of the process.
inline void install_exit_throwing_front_end() {
  static ExitThrowingFrontEnd front;
  orv::set_front_end(&front);
}

// The isolated environment, that front end, and user joe at home in the scratch directory
// (incoming mailbox `joe`, temporary files in `tmp/`); returns the directory.
inline const std::string& set_up_reader_home() {
  isolate_environment();
  install_exit_throwing_front_end();
  const std::string& dir = scratch_dir();
  std::filesystem::create_directories(dir + "/tmp");
  orv::reader_paths.user_name = "joe";
  orv::reader_paths.home_dir = dir;
  orv::reader_paths.mail_home = dir;
  orv::reader_paths.incoming_mailbox = dir + "/joe";
  orv::options.tmpdir.expanded = dir + "/tmp/";
  return dir;
}

}  // namespace orv_fuzz
