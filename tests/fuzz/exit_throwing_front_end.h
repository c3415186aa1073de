#pragma once
// The front end the reader's fuzz targets install: an input that makes the reader end (a header
// block running into the end of a message) ends only that input, by ProgramExit.

#include "reader/core/front_end.h"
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

}  // namespace orv_fuzz
