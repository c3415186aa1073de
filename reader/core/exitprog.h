#pragma once
// The four ways the reader ends: normal, quick, write failure and emergency. Each leaves raw
// mode, turns off the cursor-key and soft-key modes, removes the temporary files its kind
// removes, and ends the program. None of them returns.

#include <string>

namespace orv {

struct Reader;

[[noreturn]] void normal_exit(Reader& reader);         // removes the temp files; code 0
[[noreturn]] void quick_exit(Reader& reader);          // removes no file; code 0
[[noreturn]] void write_failure_exit(Reader& reader);  // reports, removes the temp files; code 1
[[noreturn]] void emergency_exit(Reader& reader);      // reports, removes nothing; code 1

// Ends the program with `code` after the reader's front end's own clean-up (the window system).
[[noreturn]] void end_program(Reader& reader, int code);

// The temporary files the exits remove are those this run made (Reader::temp_files_made), by
// the names it made them under: a name built again at exit from the options of the moment could
// name anything (a temporary directory "/bin\0" names "/bin"). The private copy of the incoming
// mailbox and the current-message file ("readmsg") are noted by their makers.
void note_temp_file_made(Reader& reader, const std::string& name);
void forget_temp_file(Reader& reader, const std::string& name);

}  // namespace orv
