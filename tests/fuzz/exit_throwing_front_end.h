#pragma once
// The front end the reader's fuzz targets give their reader: an input that makes the reader end
// (a header block running into the end of a message) ends only that input, by ProgramExit. And
// the home those targets read and write in.

#include <filesystem>
#include <string>

#include "reader/core/front_end.h"
#include "reader/core/reader.h"
#include "tests/fuzz/fuzz_support.h"

namespace orv_fuzz {

class ExitThrowingFrontEnd : public orv::FrontEnd {
 public:
  void program_ending(int code) override { throw ProgramExit{code}; }
};

// Makes that front end `reader`'s (one for the process: it holds nothing).
inline void install_exit_throwing_front_end(orv::Reader& reader) {
  static ExitThrowingFrontEnd front;
  reader.front = &front;
}

// Once per process: the isolated environment and the scratch home's directories; returns the
// directory.
inline const std::string& prepare_reader_home() {
  isolate_environment();
  const std::string& dir = scratch_dir();
  std::filesystem::create_directories(dir + "/tmp");
  return dir;
}

// `reader` with that front end, as user joe at home in the scratch directory (incoming
// mailbox `joe`, temporary files in `tmp/`).
inline void set_reader_home(orv::Reader& reader) {
  install_exit_throwing_front_end(reader);
  const std::string& dir = scratch_dir();
  reader.paths.user_name = "joe";
  reader.paths.home_dir = dir;
  reader.paths.mail_home = dir;
  reader.paths.incoming_mailbox = dir + "/joe";
  reader.options.tmpdir.expanded = dir + "/tmp/";
}

// The one reader of a target that reads every input with the same reader, its folder reset
// for each (reset_folder).
inline orv::Reader& kept_reader() {
  static orv::Reader reader;
  return reader;
}

// The reader with no folder open, as before the first.
inline void reset_folder(orv::Reader& reader) {
  reader.folder.mail_file.reset();
  reader.folder = orv::FolderState{};
}

// The home prepared, and `reader` (the one a target keeps for every input) set there.
inline const std::string& set_up_reader_home(orv::Reader& reader) {
  const std::string& dir = prepare_reader_home();
  set_reader_home(reader);
  return dir;
}

}  // namespace orv_fuzz
