/*
 * Finds embedded template files by program name and hands their parsed contents to the window
 * system. Registration gathers the files in one set and passes it on only after each has parsed,
 * so a parse error registers nothing.
 */
#include "resources/embedded.h"

#include "platform/win/dialog_template.h"
#include "resources/embedded_data.h"

namespace resources {

std::vector<EmbeddedFile> program_files(std::string_view program) {
  for (const auto* p : detail::embedded_programs()) {
    if (p->program == program) return p->files;
  }
  return {};
}

std::vector<std::string> embedded_program_names() {
  std::vector<std::string> names;
  for (const auto* p : detail::embedded_programs()) names.emplace_back(p->program);
  return names;
}

int register_program(std::string_view program, std::string* error_r) {
  platform::win::TemplateSet set;
  for (const EmbeddedFile& file : program_files(program)) {
    // Names the source in parse errors: program "winorv" with file "folderbox.dlg" gives
    // "winorv/folderbox.dlg".
    std::string origin = std::string(program) + "/" + std::string(file.name);
    std::string error;
    if (platform::win::parse_templates(file.text, origin, set, error) != 0) {
      if (error_r) *error_r = error;
      return -1;
    }
  }
  platform::win::register_template_set(set);
  return static_cast<int>(set.dialogs.size() + set.menus.size() + set.icons.size());
}

}  // namespace resources
