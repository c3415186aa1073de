#pragma once
// The path rules every typed or configured file name passes through.
//
// expand_env_path: "$E" (the ORV variable, else the package directory), "$D" (its drive, else
// "c:"), "$U" (the user name), "$NAME" (an environment variable) and "~" (the home directory),
// word by word between '/' and '\'; the separators of the first word become '\'. A '$' word
// that expands to nothing ends the program with "Can't expand environment variable".
//
// expand_folder_name: the folder shorthands "=name", "+name", "%name" (folder directory),
// "~/name", "~user", "$NAME/rest", and the whole names "!" (incoming mailbox), ">" (received
// folder) and "<" (sent folder). Returns false when a $NAME has no value.

#include <string>
#include <string_view>

#include "reader/core/save_target.h"

namespace orv {

struct Reader;

std::string expand_env_path(Reader& reader, std::string_view in);
void expand_env_path(Reader& reader, std::string& out_r, std::string_view in);

bool expand_folder_name(Reader& reader, std::string& name, bool interactive);

// "%s\%s" of a directory (one trailing separator dropped) and a file (one leading slash
// dropped), expanded.
std::string default_mailbox_path(Reader& reader, std::string_view directory, std::string_view file);

}  // namespace orv
