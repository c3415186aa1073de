#pragma once
// The message operations and the leaving of a folder as the dispatcher, the pager and the
// folder box call them. Those operations live in their own units (saving, printing, patterns,
// limits, sorting, leaving); a build without them still runs, and every call then sets the
// error text to say what is missing instead of pretending to have worked.
//
// Contract: each call returns what the operation it stands for returns; when the operation is
// not in the build it sets the "not built yet" error text and returns `missing_result` (-1 for
// the int calls, false for the bool calls) or does nothing. have_message_operations() tells
// which build this is.

#include <string>

namespace orv {

bool have_message_operations();

// Start-up: the sort order of newmbox and the hooks the operations take from the front end.
void install_operation_hooks();

int op_mark_by_pattern(int action);            // 1 current changed, 0 not, -1 missing
int op_search_pattern();                       // 1 found, 0 not found, -1 missing
int op_shell_escape();                         // 1 redraw, 0 nothing, -1 missing
int op_pipe_messages();                        // -1
int op_resynchronise();                        // 1 redraw, 0 not, -1 missing
int op_change_folder();                        // 1 redraw, 0 not, -1 missing
int op_limit_messages();                       // 1 changed, 0 not, -1 missing
int op_print_messages();                       // 1 printed, 0 not, -1 missing
int op_save_messages(int& redraw_out_r, bool from_pager, bool is_save);  // 1, 0, -1 missing
void op_quit(bool may_ask);                    // returns only when leaving was abandoned
int op_exit_without_changes();                 // -1 stays (also when missing)
int op_leave_folder(bool resyncing, bool quitting, bool may_ask);  // 1, 0, -1; missing: -2
// The return address of message `index` (0-based); false (error text set) when missing.
bool op_return_address(int index, std::string& out_r);

}  // namespace orv
