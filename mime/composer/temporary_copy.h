#pragma once
// A byte-for-byte copy of a file in a new private temporary file of the program (temp_files.h).

#include <optional>
#include <string>
#include <string_view>

namespace mime::composer {

// The copy's name, or empty (and no file left) when the file cannot be read or the copy made.
std::string temporary_copy(const std::string& path,
                           std::optional<std::string_view> extension = std::nullopt);

}  // namespace mime::composer
