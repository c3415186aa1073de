#pragma once
// Private profile files: the calls of the original window system over an INI file.
//
// Section and key names are matched without regard to case. A missing file, section or key
// reads as the default. `file` is a DOS-style path; a bare name ("WINORV.INI") lives in the
// profile directory (see profile_location.h). Writes rewrite the whole file through a temporary
// file renamed into place, readable by the user only, and keep every line they do not change.
//
// Contract: GetPrivateProfileString returns the length of what it put in `value_r`.
// WritePrivateProfileString returns true on success, false with errno set (EINVAL for a name or
// value that cannot be written as one line).

#include <string>
#include <string_view>

namespace platform {

// The value of `key` in `section`, blanks around it removed, or `default_value` (null reads as
// ""). A null `key` gives the key names of the section, a null `section` the section names,
// each name followed by a NUL character.
int GetPrivateProfileString(const char* section, const char* key, const char* default_value,
                            std::string& value_r, std::string_view file);

// The key's value read as a decimal number (leading digits, optional sign; 0 when there are
// none), or `default_value` when the key is missing.
int GetPrivateProfileInt(const char* section, const char* key, int default_value,
                         std::string_view file);

// Sets `key` in `section`, creating the file and the section as needed. A null `value` deletes
// the key, a null `key` the whole section; deleting what is not there changes nothing.
bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               std::string_view file);

}  // namespace platform
