#include "reader/ops/ops_hooks.h"

#include "platform/win/win.h"

namespace orv {

OpsHooks ops_hooks;

std::string ops_short_folder_name(std::string_view path) {
  if (ops_hooks.short_folder_name) return ops_hooks.short_folder_name(path);
  return std::string(path);
}

std::string ops_address_tail(std::string_view from, std::string_view to) {
  if (ops_hooks.address_tail) {
    std::string out;
    ops_hooks.address_tail(from, out, to);
    return out;
  }
  return std::string(from);
}

void ops_redraw_index_line(int n) {
  if (ops_hooks.redraw_index_line) ops_hooks.redraw_index_line(n);
}

int ops_ask_yes_no(std::string_view template_name, std::string_view question) {
  if (ops_hooks.ask_yes_no) return ops_hooks.ask_yes_no(template_name, question);
  namespace win = platform::win;
  // The templates carry the question as their caption; Yes is button 1 in all three.
  int r = win::DialogBox(template_name, win::GetActiveWindow());
  if (r == -1) return 'q';
  return r == 1 ? 'y' : 'n';
}

}  // namespace orv

namespace orv {

std::string ops_return_address(int message_index) {
  std::string out;
  if (ops_hooks.get_return_address) ops_hooks.get_return_address(out, message_index);
  return out;
}

}  // namespace orv
