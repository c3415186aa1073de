#include "platform/profile/profile_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>

#include "platform/fs/dos_file.h"
#include "platform/fs/dos_fs.h"
#include "platform/profile/ini_document.h"
#include "platform/profile/profile_location.h"

namespace platform {

namespace {

enum class ReadResult { kRead, kMissing, kFailed };

// A missing or unreadable file reads as an empty one, so every lookup gives its default; only a
// write needs to tell them apart, since it must not replace a file it could not read.
ReadResult read_document(const std::string& path, IniDocument& doc_r) {
  doc_r = IniDocument{};
  std::unique_ptr<DosFile> in = DosFile::open(path, "rb");
  // Relies on errno still being the one set by the failed open; only ENOENT means there is no file
  // and that a new one may be created.
  if (!in) return errno == ENOENT ? ReadResult::kMissing : ReadResult::kFailed;
  std::string text;
  char buf[4096];
  while (size_t n = in->read(buf, sizeof buf)) text.append(buf, n);
  // read returns 0 both at the end and on an error, so the error state has to be asked for; a
  // partly read text must not be taken for the whole file.
  if (in->error()) return ReadResult::kFailed;
  doc_r = IniDocument::parse(text);
  return ReadResult::kRead;
}

// Writes the whole document beside the file and renames it into place, so a reader never sees
// half a file and a failed write leaves the old one.
bool write_document(const IniDocument& doc, const std::string& path) {
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The process id separates programs and the counter separates calls within one, so two writers
    // do not share a temporary file.
    std::string temp = path + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    std::unique_ptr<DosFile> out = DosFile::create_exclusive(temp, /*binary=*/false);
    if (!out) {
      // A leftover file of that name is not touched; the next round takes a new counter value, for
      // up to 100 tries.
      if (errno == EEXIST) continue;
      return false;
    }
    // The data is synced before the rename, so the final name is not given to a file whose
    // contents have yet to reach the disk.
    bool ok = out->puts(doc.text()) && out->sync();
    // close stands on the left so that it runs even after a failed write; its own failure also
    // counts.
    ok = out->close() && ok;
    int saved = errno;
    if (ok && rename_file(temp, path)) return true;
    if (!ok) saved = errno;
    remove_file(temp);
    errno = saved;
    return false;
  }
  return false;
}

// A line break inside a name or value would create additional lines when the file is read back.
// Null passes, as it stands for a removal.
bool one_line(const char* s) {
  for (; s != nullptr && *s != '\0'; ++s) {
    if (*s == '\n' || *s == '\r') return false;
  }
  return true;
}

// Accepts only names that would be recognised again after writing. A section "a]b" would read back
// as "a", and a key "a=b" as the key "a". `section` must not be null, which the caller checks
// first.
bool writable_names(const char* section, const char* key, const char* value) {
  std::string_view sec = section;
  if (sec.find_first_not_of(" \t") == std::string_view::npos || sec.find(']') != sec.npos ||
      !one_line(section) || !one_line(key) || !one_line(value)) {
    return false;
  }
  if (key == nullptr) return true;
  std::string_view k = key;
  size_t first = k.find_first_not_of(" \t");
  return first != k.npos && k[first] != '[' && k[first] != ';' && k.find('=') == k.npos;
}

std::string joined_names(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& name : names) {
    out += name;
    // Each name is ended by a zero, the last one too: "A" and "BC" give five characters.
    out += '\0';
  }
  return out;
}

}  // namespace

int GetPrivateProfileString(const char* section, const char* key, const char* default_value,
                            std::string& value_r, std::string_view file) {
  IniDocument doc;
  read_document(locate_profile(file).path, doc);
  std::optional<std::string> found;
  if (section == nullptr) {
    found = joined_names(doc.section_names());
  } else if (key == nullptr) {
    found = joined_names(doc.key_names(section));
  } else {
    found = doc.value(section, key);
    // A value is a C string, as the Windows call gives it: a NUL byte in the file ends it, and
    // so no file name read from here holds one.
    if (found) found->resize(std::min(found->size(), found->find('\0')));
  }
  value_r = found ? *found : std::string(default_value != nullptr ? default_value : "");
  return static_cast<int>(value_r.size());
}

int GetPrivateProfileInt(const char* section, const char* key, int default_value,
                         std::string_view file) {
  if (section == nullptr || key == nullptr) return default_value;
  IniDocument doc;
  read_document(locate_profile(file).path, doc);
  std::optional<std::string> found = doc.value(section, key);
  if (!found) return default_value;
  // Reads leading digits and stops at the first other character: "12px" gives 12 and "abc" gives
  // 0. The default applies only when the key is missing.
  return static_cast<int>(std::strtol(found->c_str(), nullptr, 10));
}

bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               std::string_view file) {
  if (section == nullptr || !writable_names(section, key, value)) {
    errno = EINVAL;
    return false;
  }
  ProfileLocation where = locate_profile(file);
  // A profile kept elsewhere through a symbolic link is updated there, the link kept.
  if (char* target = realpath(where.path.c_str(), nullptr)) {
    where.path = target;
    std::free(target);
  }
  IniDocument doc;
  ReadResult read = read_document(where.path, doc);
  // Stopping here keeps an existing file that could not be read from being replaced by a nearly
  // empty one.
  if (read == ReadResult::kFailed) return false;
  if (key == nullptr) {
    // Nothing to remove counts as success and leaves the file alone; a missing file is not created
    // for it.
    if (!doc.remove_section(section)) return true;
  } else if (value == nullptr) {
    if (!doc.remove_key(section, key)) return true;
  } else {
    // Writing the value that is already there succeeds without replacing the file.
    if (doc.value(section, key) == std::string(value)) return true;
    doc.set_value(section, key, value);
  }
  // Directories are created only for a new file in the profile directory; elsewhere a missing
  // directory is left for the write to report.
  if (read == ReadResult::kMissing && where.in_profile_directory &&
      !make_parent_directories(where.path)) {
    return false;
  }
  return write_document(doc, where.path);
}

}  // namespace platform
