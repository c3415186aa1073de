#pragma once
// The embedded template files, as the build writes them. Programs use embedded.h.

#include <string_view>
#include <vector>

#include "resources/embedded_file.h"

namespace resources::detail {

struct EmbeddedProgram {
  std::string_view program;
  std::vector<EmbeddedFile> files;
};

const std::vector<const EmbeddedProgram*>& embedded_programs();

}  // namespace resources::detail
