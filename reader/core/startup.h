#pragma once
// Start-up of the reader: the command line, who the user is (login box or -u), the user's
// directories, the screen, the options files, and the first folder read with newmbox.
//
// Contract: reader_main returns 1 when the interactive reader is ready (its first folder
// read). Send-only and check-alias mode, -h, -v, -z without mail and the fatal start-up
// errors end the program instead.

#include <ctime>
#include <string>

#include "platform/win/win_types.h"

namespace orv {

int reader_main(int argc, char** argv, char** envp);
void initialize_reader(const std::string& requested_folder);

// The window that owns start-up's dialogs (the login box, the creation question, message
// boxes); set by the front end before reader_main.
void set_startup_owner(platform::win::HWND owner);

// Hooks for what other parts of the reader do at start-up.
struct StartupHooks {
  // Send-only mode: compose and send to `to` with `subject`, then the program ends.
  void (*send_message)(const std::string& to, const std::string& cc, const std::string& subject,
                       int forms) = nullptr;
  // Check-alias mode: the expansion of the addresses, formatted for "Expands to: %s".
  std::string (*expand_aliases)(const std::string& addresses) = nullptr;
  // The domain from the domain file, when the options leave it empty.
  std::string (*read_domain)() = nullptr;
};
extern StartupHooks startup_hooks;

// When start-up last checked POP mail, and the POP interval from POPTIME (0 when unset).
extern std::time_t last_pop_check;
extern int pop_interval;

// The index pointer: "->" with -a, else the standout sequences (has_standout set).
extern std::string index_pointer_start;
extern std::string index_pointer_end;
extern bool has_standout;

}  // namespace orv
