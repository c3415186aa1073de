#pragma once
// What the showcase reports when it ends, one "name=value" line each, so that a test can read
// what reached which control.

#include <string>

namespace showcase {

struct ShowcaseValues {
  std::string result = "none";  // how the main dialog ended: OK, Cancel, or none (never opened)
  std::string name;
  std::string password;
  int subscribe = 0;
  int maybe = 0;
  std::string kind;
  std::string sorted_line;  // selected line of the sorted list
  std::string column_line;  // selected line of the multi-column list
  std::string chosen_line;  // last line double-clicked (or Enter) in the sorted list
  std::string nested = "none";
  int deepest = 0;             // deepest nested dialog opened
  std::string ask = "none";    // the message box answer
  std::string file = "none";   // chosen in a file dialog
  std::string child = "none";  // how the last child program ended
  int dialog_ticks = 0;        // timer ticks seen while the dialog was open
  int ticks = 0;               // timer ticks of the whole run
  int ticks_while_minimized = 0;
};

std::string format_values(const ShowcaseValues& v);

}  // namespace showcase
