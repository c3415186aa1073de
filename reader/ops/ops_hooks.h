#pragma once
// What the message operations need from the parts that drive them: redrawing one index line,
// the yes/no dialogs asked while leaving a folder, and the return address of a message. The
// front end sets the hooks it has; an unset hook falls back to the behaviour noted beside it.

#include <string>
#include <string_view>

namespace orv {

struct OpsHooks {
  // Redraw the index line of message n (1-based) when it is on the page. Unset: nothing.
  void (*redraw_index_line)(int n) = nullptr;
  // A yes/no dialog built from `template_name` ("DELBOX", "RECBOX", "KEEPBOX") asking
  // `question`: 'y', 'n', or 'q' when it could not be asked (the caller abandons).
  // Unset: the window system's modal dialog from the template.
  int (*ask_yes_no)(std::string_view template_name, std::string_view question) = nullptr;
  // The address a reply to message `message_index` (0-based, index order) goes to.
  // Unset: the Reply-To:, else From:, else envelope address of its header.
  void (*get_return_address)(std::string& out_r, int message_index) = nullptr;
};

extern OpsHooks ops_hooks;

void ops_redraw_index_line(int n);
int ops_ask_yes_no(std::string_view template_name, std::string_view question);
std::string ops_return_address(int message_index);

}  // namespace orv
