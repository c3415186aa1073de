#pragma once
// What the fuzz targets share: a scratch directory of their own, file helpers, a check that
// stops the run with a message, and an escape from the programs' exits.

#include <string>
#include <string_view>

namespace orv_fuzz {

// A directory made once per process and removed at its end.
const std::string& scratch_dir();
// `name` inside it.
std::string scratch_file(std::string_view name);

void write_file(const std::string& path, std::string_view bytes);
std::string read_file(const std::string& path);

// Reports `what` with the input's size and aborts, which libFuzzer keeps as a crash.
[[noreturn]] void fail(std::string_view what);
#define ORV_FUZZ_CHECK(cond, what)       \
  do {                                   \
    if (!(cond)) ::orv_fuzz::fail(what); \
  } while (0)

// Thrown by the exit hooks the targets install, so that an input that makes a program end
// (a header block running into the end of a message) ends only that input.
struct ProgramExit {
  int code;
};

// Sets HOME and TMPDIR to the scratch directory and clears what the host could bring in
// (MAILCAPS, ORV_*), so a run depends on nothing outside it.
void isolate_environment();

}  // namespace orv_fuzz
