#pragma once
// Names and descriptions of error codes for the "** %s - %s. **" report lines.
//
// error_name/error_description answer the codes 0-36 of the reader's table, and
// "ERR-UNKNOWN (%d)" / "Unknown error - %d - No description" for any other code.
// error_name_of/error_description_of take a system errno value: the table where the system's
// code means the same, the system's own name and text otherwise.

#include <string>

namespace orv {

std::string error_name(int code);
std::string error_description(int code);

std::string error_name_of(int system_errno);
std::string error_description_of(int system_errno);

}  // namespace orv
