#pragma once
// The real content type of a file attached under a wildcard mailcap entry ("application/*"),
// which no mail program can use as it stands: from the file's name by the system's
// mime.types, else from its content (libmagic), else a safe default of the entry's kind.

#include <string>
#include <string_view>

namespace mime::composer {

// Whether a mailcap type names no one subtype ("application/*", "text/*", "*").
bool is_wildcard_type(std::string_view type);

// The type mime.types at `table_path` gives the extension of `file_name`; empty when none.
std::string type_from_name(std::string_view file_name,
                           const std::string& table_path = "/etc/mime.types");

// The type libmagic finds in the file's bytes; empty when it cannot tell.
std::string type_from_content(const std::string& native_path);

// `entry_type` when it names one type, else the file's real type: from its name, then its
// content when that lies within the entry's kind, then "text/plain" for text and
// "application/octet-stream" for anything else.
std::string resolved_type(std::string_view entry_type, std::string_view file_name,
                          const std::string& native_path,
                          const std::string& table_path = "/etc/mime.types");

}  // namespace mime::composer
