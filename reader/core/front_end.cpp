#include "reader/core/front_end.h"

#include "platform/win/win.h"

namespace orv {

int FrontEnd::ask_yes_no(std::string_view template_name, std::string_view /*question*/) {
  namespace win = platform::win;
  // The templates carry the question as their caption; Yes is button 1 in all three.
  int r = win::DialogBox(template_name, win::GetActiveWindow());
  if (r == -1) return 'q';
  return r == 1 ? 'y' : 'n';
}

FrontEnd& no_front_end() {
  // Holds nothing: every answer is the same for every caller.
  static FrontEnd none;
  return none;
}

}  // namespace orv
