#pragma once
// The user profile WINORV.INI: one section per user, the section named by the user name, with
// the keys Password (the MD5 digest as 32 lower-case hexadecimal digits), MailHost, BinDir (the
// package directory, $E) and HomeDir.
//
// A key whose value is missing or only blanks counts as absent.

#include <string>
#include <string_view>

namespace orv {

inline constexpr const char* profile_file_name = "WINORV.INI";

// For each destination given (non-null) and still empty, reads its key from the user's
// section. Returns whether anything was read; an empty user name reads nothing.
bool read_profile(std::string_view user_name, std::string* digest, std::string* mail_host,
                  std::string* bin_dir, std::string* home_dir);

// Writes Password when a digest is known and deletes it otherwise; writes MailHost when not
// empty and deletes it otherwise; writes BinDir and HomeDir only when not empty. An empty user
// name writes nothing. False when the file could not be written.
bool write_profile(std::string_view user_name, std::string_view digest, std::string_view mail_host,
                   std::string_view bin_dir, std::string_view home_dir);

// Whether the profile has a section for the user (names are case-blind). False for "".
bool profile_has_user(std::string_view user_name);

// The user's home directory when neither the profile nor the login box names one, the same for
// the reader and the spooler: $HOME, else the home of the login in the password database.
std::string default_home_dir();

}  // namespace orv
