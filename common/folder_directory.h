#pragma once
// The files of a folder directory, each marked as a mail folder or not, and the text listing
// the reader's screens print.
//
// A file is a mail folder when its first two bytes are "Fr" or two bytes of value 1.
// list_folder_directory returns the ordinary files (directories left out, as are files that
// cannot be opened), sorted by the bytes of their names; a directory that cannot be read gives
// none.

#include <string>
#include <string_view>
#include <vector>

namespace orv {

struct FolderDirectoryEntry {
  std::string name;  // without the directory
  bool is_folder = false;
};

std::vector<FolderDirectoryEntry> list_folder_directory(std::string_view directory,
                                                        bool only_folders);

// "=%s" for a folder, " %s" for another file, each padded by "%-14s ", five to a line, each
// full line ended by "\n", and a last "\n" when the final line is not full.
std::string folder_directory_text(const std::vector<FolderDirectoryEntry>& entries);

}  // namespace orv
