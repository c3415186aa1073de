#pragma once
// The folder name for saving "by name": the user part of a return address.
//
// The address comes from the sender, so the name is made safe to use below the folder
// directory: every '/' and '\' becomes '_', and so does every leading '.', which leaves no
// path separator, no ".." component and no hidden name. A NUL byte ends the address, as a
// blank does, so the name holds none. The result may be empty.

#include <string>
#include <string_view>

namespace orv {

void folder_name_from_address(std::string_view address, std::string& out_r, bool lowercase);

}  // namespace orv
