#pragma once
// The four ways the reader ends: normal, quick, write failure and emergency. Each leaves raw
// mode, turns off the cursor-key and soft-key modes, removes the temporary files its kind
// removes, and ends the program. None of them returns.

#include <string>

namespace orv {

[[noreturn]] void normal_exit();         // removes the temp files; code 0
[[noreturn]] void quick_exit();          // removes the "snd" file only; code 0
[[noreturn]] void write_failure_exit();  // reports, removes the temp files; code 1
[[noreturn]] void emergency_exit();      // reports, removes nothing; code 1

// Ends the program with `code` after the front end's own clean-up (the window system).
[[noreturn]] void end_program(int code);

// "%s%s%d" of the temp directory, "snd" and the task number.
std::string send_temp_file_name();

}  // namespace orv
