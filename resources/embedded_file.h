#pragma once
// One embedded template file, as the build writes it and programs read it.

#include <string_view>

namespace resources {

struct EmbeddedFile {
  std::string_view name;  // file name, e.g. "folderbox.dlg"
  std::string_view text;
};

}  // namespace resources
