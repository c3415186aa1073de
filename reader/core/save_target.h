#pragma once
// What the save command writes to: set by expand_folder_name (a folder, or a plain file with
// the messagesep text after each message).

#include <optional>
#include <string>

namespace orv {

struct SaveTarget {
  bool plain_file = false;
  std::optional<std::string> separator;
};

}  // namespace orv
