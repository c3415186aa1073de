/*
 * Reads one line through DosFile::gets and rewrites its ending in place, so that the caller can
 * tell a CR LF line from one ended by LF alone.
 */
#include "mime/text_line.h"

#include "platform/fs/dos_file.h"

namespace mime {

bool read_text_line(std::string& line_r, size_t n, platform::DosFile& in) {
  line_r.clear();
  if (n < 2 || !in.gets(line_r, n - 1)) return false;
  bool removed_lf = false;
  while (!line_r.empty() && line_r.back() == '\n') {
    line_r.pop_back();
    removed_lf = true;
  }
  if (!line_r.empty() && line_r.back() == '\r') {
    if (removed_lf)
      line_r.back() = '\n';
    else
      line_r.pop_back();
  }
  return true;
}

}  // namespace mime
