// First versions of the entry points, replaced unit by unit.
#include "reader/core/leavembox.h"
#include "reader/ops/limit.h"
#include "reader/ops/pattern.h"
#include "reader/ops/print.h"
#include "reader/ops/run_command.h"
#include "reader/ops/save.h"
#include "reader/ops/shell.h"
#include "reader/ops/sort.h"
#include "reader/screen/messages.h"

namespace orv {

// Clears the redraw flag as well as returning 0, so the caller does not act on whatever value it
// held before.
int16_t save_messages(int& redraw_out_r, bool, bool) { redraw_out_r = 0; set_error("save: not built yet"); return 0; }
std::string save_help_text(bool) { return {}; }
void save_one_message(int, platform::DosFile&, bool, bool, const std::string&) {}
std::string mailer_daemon_separator(std::time_t) { return {}; }
FolderForm folder_form_of(std::string_view) { return FolderForm::mailbox; }
int16_t run_command(std::string_view) { return 2; }
void sort_messages(int, bool) {}
int16_t compare_messages(const MessageHeader&, const MessageHeader&) { return 0; }
std::string sort_name(int) { return "*UNKNOWN-SORT-PARAMETER*"; }
std::string_view skip_reply_prefixes(std::string_view s) { return s; }
void apply_sort_order(int) {}
int sort_code_of(std::string_view) { return 0; }
bool mark_by_pattern(int) { return false; }
bool search_pattern() { return false; }
bool search_text(std::string_view) { return false; }
// With this version no text matches, so select_messages in limit.cpp would clear VISIBLE on every
// message and return 0.
bool contains_ignoring_case(std::string_view, std::string_view) { return false; }
// limit.cpp defines this function and select_messages too, so a program can link only one of the
// two files.
bool limit_messages() { return false; }
int select_messages(LimitField, std::string_view, bool) { return 0; }
int16_t print_messages() { return 0; }
bool write_print_file(const std::string&) { return false; }
std::string print_command_for(std::string_view, std::string_view) { return {}; }
std::string print_file_name() { return {}; }
int16_t shell_escape() { return 0; }
int16_t pipe_messages() { set_error("do_pipe: Not available in MSDOS"); return -1; }
// By the contract in leavembox.h 0 means nothing was done, which is true here.
int leave_folder(bool, bool, bool) { return 0; }
void quit(bool) {}
int resynchronise() { return 1; }
int change_folder() { return 1; }
// -1 tells the caller that the user stays, the one result for which this call may return.
int exit_without_changes() { return -1; }

}  // namespace orv
