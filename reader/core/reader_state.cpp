/*
 * Holds the program-wide settings with the values they have before start-up.
 */
#include "reader/core/reader_state.h"

namespace orv {

StartupFlags startup_flags;
ReaderPaths reader_paths;
int task_number = 0;
int headers_per_page = 25;
std::string version_string = "IBM-PC Windows v1 PL0";

}  // namespace orv
