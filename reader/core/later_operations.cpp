/*
 * Connects the command code with the operations in both directions. install_operation_hooks fills
 * shared hook objects with functions and captureless lambdas, so code that calls through those
 * hooks reaches the operations only after it has run. The op_ functions go the other way and keep
 * no state of their own: where a pattern or limit operation reports a bool it becomes 1 or 0, and
 * integer results pass through unchanged. op_fetch_mail also updates the shared last_pop_check.
 */
#include "reader/core/later_operations.h"

#include "reader/compose/alias_menu.h"
#include "reader/compose/aliasdb.h"
#include "reader/compose/compose.h"
#include "reader/compose/mkhdrs.h"
#include "reader/compose/returnadd.h"
#include "reader/config/options.h"
#include "reader/config/options_editor.h"
#include "reader/core/check_mail.h"
#include "reader/core/dispatch.h"
#include "reader/core/reader_state.h"
#include "reader/core/startup.h"
#include "reader/core/message_header.h"

#include "reader/ops/leavembox.h"
#include "reader/core/newmbox.h"
#include "reader/frontend/dialogs.h"
#include "reader/ops/limit.h"
#include "reader/ops/ops_hooks.h"
#include "reader/ops/pattern.h"
#include "reader/ops/pop_fetch.h"
#include "reader/ops/print.h"
#include "reader/ops/save.h"
#include "reader/ops/shell.h"
#include "reader/ops/sort.h"

namespace orv {

namespace {
// Chooses the dialog by template name alone; the question text is ignored. An unknown name answers
// 'q' without showing a dialog.
int ask_by_template(std::string_view template_name, std::string_view /*question*/) {
  if (template_name == "DELBOX") return ask_delete_box();
  if (template_name == "RECBOX") return ask_received_box();
  if (template_name == "KEEPBOX") return ask_keep_box();
  return 'q';
}
}  // namespace

void install_operation_hooks() {
  folder_read_hooks.sort_messages = &sort_messages;
  ops_hooks.ask_yes_no = &ask_by_template;
  pop_fetch_hook = &fetch_pending_mail;
  startup_hooks.read_domain = &read_domain_file;
  // The hook's last argument is unnamed and dropped here.
  startup_hooks.send_message = [](const std::string& to, const std::string& cc,
                                  const std::string& subject, int) {
    send_message(to, cc, subject, true, false);
  };
  startup_hooks.expand_aliases = [](const std::string& addresses) {
    std::string expanded;
    expand_address_list(addresses, expanded);
    // The second argument is the width of the label less two: 12 - 2 = 10.
    return format_address_header(expanded, int(std::string_view("Expands to: ").size()) - 2);
  };
  ops_hooks.get_return_address = [](std::string& out_r, int index) { get_return_address(out_r, index); };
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
int op_alias_menu() { return alias_menu(); }
int op_send_mail() { return send_message("", "", "", false, false); }
int op_reply() { return reply(); }
int op_group_reply() { return group_reply(); }
int op_forward() { return forward(); }
int op_bounce() { return bounce(); }
int op_options_editor() {
  // The editor gets the sort step as a callback, so it can apply a new order while it is still
  // running.
  return options_editor([](int code) { apply_sort_order(code); });
}
int op_fetch_mail(bool quiet) {
  int result = fetch_mail_with_pop(reader_paths.incoming_mailbox, quiet);
  // Taken after the fetch returns, whatever its result, so a failed fetch also moves the time on.
  // With poptime 0 the old time stays.
  if (options.poptime != 0) last_pop_check = std::time(nullptr);
  return result;
}
bool op_return_address(int index, std::string& out_r) {
  // Replaces whatever out_r held; the true that follows says nothing about whether the address is
  // empty.
  out_r = ops_return_address(index);
  return true;
}

}  // namespace orv
