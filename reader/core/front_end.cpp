#include "reader/core/front_end.h"

#include "platform/win/win.h"

namespace orv {

namespace {
FrontEnd default_front;
FrontEnd* current_front = nullptr;
}  // namespace

int FrontEnd::ask_yes_no(std::string_view template_name, std::string_view /*question*/) {
  namespace win = platform::win;
  // The templates carry the question as their caption; Yes is button 1 in all three.
  int r = win::DialogBox(template_name, win::GetActiveWindow());
  if (r == -1) return 'q';
  return r == 1 ? 'y' : 'n';
}

FrontEnd& front_end() { return current_front ? *current_front : default_front; }

FrontEnd* set_front_end(FrontEnd* front) {
  FrontEnd* previous = current_front;
  current_front = front;
  return previous;
}

}  // namespace orv
