#pragma once
// Listing the files of a directory through a DOS wildcard pattern, and the sorted list of a
// folder directory with each file marked as a mail folder or not.
//
// list_files returns the number of entries passed to the callback; a directory that cannot be
// read gives 0.

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

struct ListedFile {
  std::string path;  // "%s\%s" of the pattern's directory and the name
  bool is_directory = false;
  uint64_t size = 0;
  std::time_t modified = 0;
};

// The last component of the pattern may hold '*' and '?'; letters match without case; name and
// extension are matched apart when both have a '.'.
bool wildcard_matches(std::string_view pattern, std::string_view name);

int list_files(std::string_view pattern, const std::function<void(const ListedFile&)>& callback);

struct FolderListEntry {
  std::string name;
  bool is_folder = false;  // begins with "Fr" or two bytes of value 1
};
// Sorted by the bytes of the names; with only_folders, other files are left out.
std::vector<FolderListEntry> list_folder_directory(std::string_view directory, bool only_folders);

// "=%s" for a folder, " %s" for another file, each padded "%-14s ", five to a line.
std::string folder_directory_text(const std::vector<FolderListEntry>& entries);

}  // namespace orv
