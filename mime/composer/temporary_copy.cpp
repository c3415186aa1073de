/*
 * Copies a file block by block and reports each failure as an empty name, so callers need a single
 * test.
 */
#include "mime/composer/temporary_copy.h"

#include "mime/temp_files.h"
#include "platform/fs/dos_file.h"
#include "platform/fs/dos_fs.h"

namespace mime::composer {

std::string temporary_copy(const std::string& path, std::optional<std::string_view> extension) {
  auto in = platform::DosFile::open(path, "rb");
  std::string name;
  auto out = in ? temp_names().create(extension, name) : nullptr;
  if (!out) return {};
  char block[10240];
  bool ok = true;
  while (size_t got = in->read(block, sizeof block)) ok = ok && out->write(block, got) == got;
  // close() comes first, so that its own failure counts and the file is closed before it is
  // removed.
  if (!out->close() || !ok || in->error()) {
    platform::remove_file(name);
    return {};
  }
  return name;
}

}  // namespace mime::composer
