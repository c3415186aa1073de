#pragma once
// Start-up of the reader: the command line, who the user is (login box or -u), the user's
// directories, the screen, the options files, and the first folder read with newmbox. The
// reader is made from the environment handed in (envp) and the files; nothing is read from the
// process's own environment here.
//
// Contract: reader_main returns 1 when the interactive reader is ready (its first folder
// read). Send-only and check-alias mode, -h, -v, -z without mail and the fatal start-up
// errors end the program instead. Start-up's dialogs belong to the front end's dialog owner.

#include <string>

namespace orv {

struct Reader;

// `envp` as main has it; null takes the program's own environment.
int reader_main(Reader& reader, int argc, char** argv, char** envp);
// Everything after the command line, from reader.environment and reader.startup_flags.
void initialize_reader(Reader& reader, const std::string& requested_folder);

}  // namespace orv
