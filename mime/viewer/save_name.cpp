#include "mime/viewer/save_name.h"

namespace mime::viewer {

std::string save_name(std::string_view part_name) {
  size_t sep = part_name.find_last_of("/\\");
  if (sep != std::string_view::npos) part_name.remove_prefix(sep + 1);
  std::string name;
  for (char c : part_name) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) continue;
    name += c;
  }
  // Blanks around a name are no part of it (and a name of blanks is none).
  size_t b = name.find_first_not_of(' '), e = name.find_last_not_of(' ');
  name = b == std::string::npos ? std::string() : name.substr(b, e - b + 1);
  if (name == "." || name == "..") return "";
  return name;
}

}  // namespace mime::viewer
