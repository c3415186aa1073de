/*
 * Reads and writes the user's section of the profile one key at a time. read_key() fills only
 * destinations that are still empty, and write_key() chooses between writing a key, deleting it
 * and leaving it alone. An empty user name is turned away before the profile is touched.
 */
#include "common/profile.h"

#include <strings.h>

#include "platform/fs/home_directory.h"
#include "platform/profile/profile_file.h"

namespace orv {

namespace {

bool read_key(const std::string& section, const char* key, std::string* out) {
  // A value the caller already has wins over the profile and does not count as read.
  if (out == nullptr || !out->empty()) return false;
  std::string value;
  // The blank default makes an absent key look like a blank one, so the one test below covers
  // both.
  platform::GetPrivateProfileString(section.c_str(), key, " ", value, profile_file_name);
  size_t first = value.find_first_not_of(" \t");
  if (first == std::string::npos) return false;
  *out = value.substr(first);
  return true;
}

bool write_key(const std::string& section, const char* key, std::string_view value,
               bool delete_when_empty) {
  if (value.empty()) {
    if (!delete_when_empty) return true;
    // A null value deletes the key itself; an empty string would keep the key with nothing after
    // it.
    return platform::WritePrivateProfileString(section.c_str(), key, nullptr, profile_file_name);
  }
  std::string text(value);
  return platform::WritePrivateProfileString(section.c_str(), key, text.c_str(), profile_file_name);
}

}  // namespace

bool read_profile(std::string_view user_name, std::string* digest, std::string* mail_host,
                  std::string* bin_dir, std::string* home_dir) {
  if (user_name.empty()) return false;
  std::string section(user_name);
  bool any = false;
  // |= does not short-circuit, so the later keys are read even after one was found.
  any |= read_key(section, "Password", digest);
  any |= read_key(section, "MailHost", mail_host);
  any |= read_key(section, "BinDir", bin_dir);
  any |= read_key(section, "HomeDir", home_dir);
  return any;
}

bool write_profile(std::string_view user_name, std::string_view digest, std::string_view mail_host,
                   std::string_view bin_dir, std::string_view home_dir) {
  if (user_name.empty()) return true;
  std::string section(user_name);
  bool ok = write_key(section, "Password", digest, true);
  // &= likewise tries the remaining keys after a failure, and ok still ends up false.
  ok &= write_key(section, "MailHost", mail_host, true);
  ok &= write_key(section, "BinDir", bin_dir, false);
  ok &= write_key(section, "HomeDir", home_dir, false);
  return ok;
}

bool profile_has_user(std::string_view user_name) {
  if (user_name.empty()) return false;
  std::string names;  // each section name ended by a NUL
  // A null section name asks for the names of the sections.
  platform::GetPrivateProfileString(nullptr, nullptr, "", names, profile_file_name);
  std::string wanted(user_name);
  for (size_t at = 0; at < names.size();) {
    size_t end = names.find('\0', at);
    // Lets the last name count even when no NUL follows it.
    if (end == std::string::npos) end = names.size();
    if (strcasecmp(names.substr(at, end - at).c_str(), wanted.c_str()) == 0) return true;
    at = end + 1;
  }
  return false;
}

std::string default_home_dir() { return platform::home_directory(); }

}  // namespace orv
