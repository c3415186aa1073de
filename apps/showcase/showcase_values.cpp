/*
 * Builds the report text from the collected values, one line per field in a fixed order.
 */
#include "showcase_values.h"

namespace showcase {

std::string format_values(const ShowcaseValues& v) {
  std::string out;
  // Appends one line to out, so the calls below set the order. An empty value keeps its line, as
  // in "name=", and numbers appear as digits, as in "deepest=2".
  auto line = [&out](const char* name, const std::string& value) {
    out += name;
    out += '=';
    out += value;
    out += '\n';
  };
  line("result", v.result);
  line("name", v.name);
  line("password", v.password);
  line("subscribe", std::to_string(v.subscribe));
  line("maybe", std::to_string(v.maybe));
  line("kind", v.kind);
  line("sorted", v.sorted_line);
  line("column", v.column_line);
  line("chosen", v.chosen_line);
  line("nested", v.nested);
  line("deepest", std::to_string(v.deepest));
  line("ask", v.ask);
  line("file", v.file);
  line("child", v.child);
  line("dialog_ticks", std::to_string(v.dialog_ticks));
  line("ticks", std::to_string(v.ticks));
  line("ticks_while_minimized", std::to_string(v.ticks_while_minimized));
  return out;
}

}  // namespace showcase
