/*
 * Chooses a private directory, hands out numbered file names in it and removes registered files
 * when the program ends. An init() has to come before names are taken, because next() builds on
 * directory_ without checking it. next() only makes up a name, while create() calls it until an
 * exclusive creation succeeds. The files given to remove_at_exit() are kept in a separate list,
 * which an exit handler walks.
 */
#include "mime/temp_files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/fs/dos_file.h"
#include "platform/fs/dos_fs.h"
#include "platform/fs/dos_path.h"

namespace mime {

bool TempNames::init() {
  // Never the current directory: a viewer started from "/" or a shared directory would leave
  // its files there for anyone to read or replace.
  std::vector<std::string> candidates;
  for (const char* name : {"TEMP", "TMPDIR"})
    if (const char* value = std::getenv(name); value != nullptr && *value != '\0')
      candidates.push_back(platform::native_path(value));
  candidates.push_back(platform::private_temp_directory());
  candidates.push_back("/tmp");
  for (const std::string& candidate : candidates) {
    if (candidate.empty()) continue;
    // An empty result means that no private directory can be had there, so the next candidate is
    // tried.
    std::string dir = platform::private_directory_in(candidate);
    if (dir.empty()) continue;
    init(std::move(dir));
    return true;
  }
  return false;
}

void TempNames::init(std::string directory) {
  // next() adds its own backslash, so a separator at the end is dropped here.
  if (!directory.empty() && (directory.back() == '\\' || directory.back() == '/'))
    directory.pop_back();
  directory_ = std::move(directory);
  counter_ = 0;
}

std::string TempNames::next(std::optional<std::string_view> extension) {
  char number[16];
  std::snprintf(number, sizeof number, "%03d", counter_++);
  std::string name = directory_ + "\\tarvt" + number;
  if (extension) {
    name += '.';
    name += *extension;
  }
  return name;
}

std::unique_ptr<platform::DosFile> TempNames::create(std::optional<std::string_view> extension,
                                                     std::string& name_r) {
  // Bounded so that an unwritable directory full of our names cannot loop for ever.
  for (int tries = 0; tries < 10000; ++tries) {
    name_r = next(extension);
    std::unique_ptr<platform::DosFile> f = platform::DosFile::create_exclusive(name_r, true);
    // Only a name already taken is worth another try; for any other error the null file goes back
    // at once with errno as it stands.
    if (f || errno != EEXIST) return f;
  }
  return nullptr;
}

namespace {

std::vector<std::string>& files_to_remove() {
  static std::vector<std::string> files;
  return files;
}

void remove_files_at_exit() {
  for (const std::string& name : files_to_remove()) platform::remove_file(name);
}

}  // namespace

void remove_at_exit(std::string name) {
  // Exit handlers and the destructors of statics run in reverse order, so a list made before the
  // registration is still alive when the handler reads it.
  std::vector<std::string>& files = files_to_remove();  // made before the handler is set
  if (files.empty()) {
    // The static's initialiser runs once, so the handler is registered a single time however many
    // files are added.
    static const bool registered = std::atexit(remove_files_at_exit) == 0;
    (void)registered;
  }
  files.push_back(std::move(name));
}

TempNames& temp_names() {
  static TempNames names;
  return names;
}

std::string temp_file_name(std::optional<std::string_view> extension) {
  return temp_names().next(extension);
}

}  // namespace mime
