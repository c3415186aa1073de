#pragma once
// Start-up of the reader: the command line, who the user is (login box or -u), the user's
// directories, the screen, the options files, and the first folder read with newmbox.
//
// Contract: reader_main returns 1 when the interactive reader is ready (its first folder
// read). Send-only and check-alias mode, -h, -v, -z without mail and the fatal start-up
// errors end the program instead. Start-up's dialogs belong to the front end's dialog owner;
// send-only mode, check-alias mode and the domain file go through the front end.

#include <ctime>
#include <string>

namespace orv {

int reader_main(int argc, char** argv, char** envp);
void initialize_reader(const std::string& requested_folder);

}  // namespace orv
