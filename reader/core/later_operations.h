#pragma once
// The message operations and the leaving of a folder as the dispatcher, the pager and the
// folder box call them: the one place where the command code reaches the operations' units
// (saving, printing, patterns, limits, sorting, leaving).
//
// Contract: each call returns what the operation it stands for returns.

#include <string>

namespace orv {

// Start-up: the sort order of newmbox and the hooks the operations take from the front end.
void install_operation_hooks();

int op_mark_by_pattern(int action);  // 1 current changed, 0 not
int op_search_pattern();             // 1 found, 0 not found
int op_shell_escape();               // 1 redraw, 0 nothing
int op_pipe_messages();              // -1
int op_resynchronise();              // 1 redraw, 0 not
int op_change_folder();              // 1 redraw, 0 not
int op_limit_messages();             // 1 changed, 0 not
int op_print_messages();             // 1 printed, 0 not
int op_save_messages(int& redraw_out_r, bool from_pager, bool is_save);  // 1, 0, -1
void op_quit(bool may_ask);     // returns only when leaving was abandoned
int op_exit_without_changes();  // -1 stays
int op_leave_folder(bool resyncing, bool quitting, bool may_ask);  // 1, 0, -1 abandoned
int op_alias_menu();                 // a redraw count
int op_send_mail();                  // 0 nothing done, else redraw
int op_reply();                      // the same for reply, group reply and forward
int op_group_reply();
int op_forward();
int op_bounce();                     // 1 redraw
int op_options_editor();            // 1 sort order changed, 0 not, -1 leave at once
int op_fetch_mail(bool quiet);       // pop3's status, 1 error shown, 0 setup abandoned
// The return address of message `index` (0-based).
bool op_return_address(int index, std::string& out_r);

}  // namespace orv
