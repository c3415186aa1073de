#pragma once
// The file name "File As" offers for a part, from the name the part carries: a name written by
// the sender must not choose where the file goes, only what it is called in the directory the
// user picks. So only its last path component is kept ("/" and "\" both separate, since
// senders on other systems use either), control characters (NUL included) are dropped, and a
// name that is then empty, "." or ".." gives "" (the dialog starts with no name).

#include <string>
#include <string_view>

namespace mime::viewer {

std::string save_name(std::string_view part_name);

}  // namespace mime::viewer
