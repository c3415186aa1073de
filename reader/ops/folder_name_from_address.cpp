#include "reader/ops/folder_name_from_address.h"

namespace orv {

void folder_name_from_address(std::string_view address, std::string& out_r, bool lowercase) {
  // A NUL byte ends the word too: the system would read a folder name only up to it.
  size_t end = address.find_first_of(std::string_view(", \t\0", 4));
  if (end != std::string_view::npos) address = address.substr(0, end);
  std::string_view name;
  size_t at = address.find('@');
  if (at == std::string_view::npos) {
    size_t last = address.find_last_of("!.");
    name = last == std::string_view::npos ? address : address.substr(last + 1);
  } else {
    size_t bang = address.substr(0, at).rfind('!');
    size_t start = bang == std::string_view::npos ? 0 : bang + 1;
    size_t stop = address.find_first_of("%:@", start);
    name = address.substr(start, stop - start);
  }
  out_r.assign(name);
  for (char& c : out_r) {
    if (c == '/' || c == '\\') c = '_';
    if (lowercase && c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  for (char& c : out_r) {
    if (c != '.') break;
    c = '_';
  }
}

}  // namespace orv
