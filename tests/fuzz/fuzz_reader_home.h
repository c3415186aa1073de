#pragma once
// The reader as its fuzz targets start it: the user "joe", whose home, mail home, incoming
// mailbox and temporary directory are in the scratch directory, and the program's exits thrown
// as ProgramExit so that they end only the input.

#include <filesystem>
#include <string>

#include "reader/config/options.h"
#include "reader/core/exitprog.h"
#include "reader/core/folder_state.h"
#include "reader/core/reader_state.h"
#include "tests/fuzz/fuzz_support.h"

namespace orv_fuzz {

inline void throw_program_exit(int code) { throw ProgramExit{code}; }

inline void start_reader_in_scratch() {
  isolate_environment();
  orv::set_end_program_hook(throw_program_exit);
  const std::string& dir = scratch_dir();
  std::filesystem::create_directories(dir + "/tmp");
  std::filesystem::create_directories(dir + "/folders");
  orv::reader_paths.user_name = "joe";
  orv::reader_paths.home_dir = dir;
  orv::reader_paths.mail_home = dir;
  orv::reader_paths.incoming_mailbox = dir + "/joe";
  orv::options.tmpdir.expanded = dir + "/tmp/";
  orv::headers_per_page = 25;
}

// No folder open, as before the first.
inline void reset_folder() {
  orv::folder_state.mail_file.reset();
  orv::folder_state = orv::FolderState{};
}

}  // namespace orv_fuzz
