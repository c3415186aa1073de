#pragma once
// One file gathered by the composer, with the content type chosen for it.

#include <optional>
#include <string>

namespace mime::composer {

struct ComposeItem {
  std::string file_name;                    // as shown in "Filename(s)"
  std::string type;                         // the type text of a mailcap entry
  std::optional<std::string> working_copy;  // the temporary copy that Edit works on

  // The file whose bytes become the part: once edited, the edited copy, so no edit is lost.
  const std::string& data_file() const { return working_copy ? *working_copy : file_name; }
};

}  // namespace mime::composer
