#pragma once
// What the message operations need from the index and the folder box, which live above them:
// the short name of a folder, the short sender form used for sorting, redrawing one index
// line, and the yes/no dialogs asked while leaving a folder. The front end sets the hooks it
// has; an unset hook falls back to the plain behaviour noted beside it.

#include <string>
#include <string_view>

namespace orv {

struct OpsHooks {
  // The folder name as shown to the user. Unset: the path unchanged.
  std::string (*short_folder_name)(std::string_view path) = nullptr;
  // The short display form of a sender, `to` as alternative. Unset: `from` unchanged.
  bool (*address_tail)(std::string_view from, std::string& out_r, std::string_view to) = nullptr;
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

std::string ops_short_folder_name(std::string_view path);
std::string ops_address_tail(std::string_view from, std::string_view to);
void ops_redraw_index_line(int n);
int ops_ask_yes_no(std::string_view template_name, std::string_view question);
std::string ops_return_address(int message_index);

}  // namespace orv
