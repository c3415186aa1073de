/*
 * Lists the ordinary files of a directory, reading the first two bytes of each to tell mail
 * folders from other files, and sorts them by name. The text layout is a separate step that works
 * on the finished entries alone.
 */
#include "common/folder_directory.h"

#include <algorithm>
#include <cstdio>

#include "platform/fs/dos_file.h"
#include "platform/fs/dos_fs.h"

namespace orv {

std::vector<FolderDirectoryEntry> list_folder_directory(std::string_view directory,
                                                        bool only_folders) {
  std::vector<FolderDirectoryEntry> out;
  std::vector<platform::DirEntry> entries;
  if (!platform::list_directory(directory, "*", entries)) return out;
  std::string dir(directory);
  // An empty directory stays empty, since a lone '\' would turn each name into a path from the
  // root.
  if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '\\';
  for (const auto& e : entries) {
    if (e.is_directory) continue;
    auto f = platform::DosFile::open(dir + e.name, "rb");
    if (!f) continue;
    char first[2] = {0, 0};
    // The count is checked as well, so a file shorter than two bytes is no folder.
    size_t got = f->read(first, 2);
    bool folder = got == 2 && ((first[0] == 'F' && first[1] == 'r') ||
                               (first[0] == 1 && first[1] == 1));
    if (only_folders && !folder) continue;
    out.push_back({e.name, folder});
  }
  std::sort(out.begin(), out.end(),
            [](const FolderDirectoryEntry& a, const FolderDirectoryEntry& b) {
              // The comparison goes by bytes, so "Z" comes before "a".
              return a.name < b.name;
            });
  return out;
}

std::string folder_directory_text(const std::vector<FolderDirectoryEntry>& entries) {
  std::string out;
  size_t on_line = 0;
  for (const auto& e : entries) {
    std::string shown = (e.is_folder ? "=" : " ") + e.name;
    char cell[300];
    // A cell is at least 15 characters, 14 padded and a blank; snprintf cuts one that would exceed
    // 299.
    std::snprintf(cell, sizeof cell, "%-14s ", shown.c_str());
    out += cell;
    if (++on_line == 5) {
      out += '\n';
      on_line = 0;
    }
  }
  if (on_line != 0) out += '\n';
  return out;
}

}  // namespace orv
