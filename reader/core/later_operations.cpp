#include "reader/core/later_operations.h"

#include "reader/core/dispatch.h"
#include "reader/core/message_header.h"

#if __has_include("reader/ops/save.h") && __has_include("reader/core/leavembox.h")
#define ORV_HAVE_MESSAGE_OPERATIONS 1
#include "reader/core/leavembox.h"
#include "reader/core/newmbox.h"
#include "reader/frontend/dialogs.h"
#include "reader/ops/limit.h"
#include "reader/ops/ops_hooks.h"
#include "reader/ops/pattern.h"
#include "reader/ops/print.h"
#include "reader/ops/save.h"
#include "reader/ops/shell.h"
#include "reader/ops/sort.h"
#endif

namespace orv {

#ifdef ORV_HAVE_MESSAGE_OPERATIONS

namespace {
int ask_by_template(std::string_view template_name, std::string_view /*question*/) {
  if (template_name == "DELBOX") return ask_delete_box();
  if (template_name == "RECBOX") return ask_received_box();
  if (template_name == "KEEPBOX") return ask_keep_box();
  return 'q';
}
}  // namespace

bool have_message_operations() { return true; }
void install_operation_hooks() {
  folder_read_hooks.sort_messages = &sort_messages;
  ops_hooks.ask_yes_no = &ask_by_template;
}
int op_mark_by_pattern(int action) { return mark_by_pattern(action) ? 1 : 0; }
int op_search_pattern() { return search_pattern() ? 1 : 0; }
int op_shell_escape() { return shell_escape(); }
int op_pipe_messages() { return pipe_messages(); }
int op_resynchronise() { return resynchronise(); }
int op_change_folder() { return change_folder(); }
int op_limit_messages() { return limit_messages() ? 1 : 0; }
int op_print_messages() { return print_messages(); }
int op_save_messages(int& redraw_out_r, bool from_pager, bool is_save) {
  return save_messages(redraw_out_r, from_pager, is_save);
}
void op_quit(bool may_ask) { quit(may_ask); }
int op_exit_without_changes() { return exit_without_changes(); }
int op_leave_folder(bool resyncing, bool quitting, bool may_ask) {
  return leave_folder(resyncing, quitting, may_ask);
}
bool op_return_address(int index, std::string& out_r) {
  out_r = ops_return_address(index);
  return true;
}

#else

bool have_message_operations() { return false; }
void install_operation_hooks() {}
int op_mark_by_pattern(int action) {
  operation_missing(action == 0 ? "Undelete by pattern"
                    : action == TAGGED ? "Tag by pattern"
                                       : "Delete by pattern");
  return -1;
}
int op_search_pattern() {
  operation_missing("Pattern search");
  return -1;
}
int op_shell_escape() {
  operation_missing("Shell escape");
  return -1;
}
int op_pipe_messages() {
  operation_missing("Pipe");
  return -1;
}
int op_resynchronise() {
  operation_missing("Resynchronize");
  return -1;
}
int op_change_folder() {
  operation_missing("Change folder");
  return -1;
}
int op_limit_messages() {
  operation_missing("Limit");
  return -1;
}
int op_print_messages() {
  operation_missing("Print");
  return -1;
}
int op_save_messages(int& /*redraw_out_r*/, bool /*from_pager*/, bool is_save) {
  operation_missing(is_save ? "Save to folder" : "Copy to folder");
  return -1;
}
void op_quit(bool may_ask) {
  operation_missing(may_ask ? "Quit (X leaves at once)" : "Quick quit (X leaves at once)");
}
int op_exit_without_changes() {
  operation_missing("Exit without changes (X leaves at once)");
  return -1;
}
int op_leave_folder(bool, bool, bool) { return -2; }
bool op_return_address(int /*index*/, std::string& /*out_r*/) {
  operation_missing("Return address");
  return false;
}

#endif

}  // namespace orv
