/*
 * Walks a directory, filters the names by a wildcard and hands each match to a callback. The
 * folder listing is built on that walk: it looks into each ordinary file to tell mail folders from
 * others, then sorts by name. The sorted entries can be laid out as text in columns.
 */
#include "common/dir_listing.h"

#include <algorithm>

#include "platform/fs/dos_file.h"
#include "platform/fs/dos_fs.h"
#include "platform/text/wildcard.h"

namespace orv {

namespace {

// A file that cannot be opened or has fewer than two bytes counts as no folder.
bool begins_like_folder(const std::string& path) {
  auto file = platform::DosFile::open(path, "rb");
  if (!file) return false;
  char head[2] = {0, 0};
  if (file->read(head, 2) != 2) return false;
  return (head[0] == 'F' && head[1] == 'r') || (head[0] == 1 && head[1] == 1);
}

}  // namespace

bool wildcard_matches(std::string_view pattern, std::string_view name) {
  // Both are split at their first '.', so "*.txt" does not match "a.b.txt": the extension compared
  // is "b.txt".
  size_t pattern_dot = pattern.find('.');
  size_t name_dot = name.find('.');
  if (pattern_dot != std::string_view::npos && name_dot != std::string_view::npos)
    return platform::text::wildcard_match(pattern.substr(0, pattern_dot),
                                          name.substr(0, name_dot)) &&
           platform::text::wildcard_match(pattern.substr(pattern_dot + 1),
                                          name.substr(name_dot + 1));
  if (pattern_dot != std::string_view::npos) {
    // A pattern with a real extension wants a name that has one.
    if (pattern_dot + 1 < pattern.size()) return false;
    // Only a pattern whose first '.' is its last character gets here: "*." matches "README", a
    // name without an extension.
    return platform::text::wildcard_match(pattern.substr(0, pattern_dot), name);
  }
  // A pattern without '.' is held against the whole name, extension included, so "*" takes every
  // name.
  return platform::text::wildcard_match(pattern, name);
}

int list_files(std::string_view pattern, const std::function<void(const ListedFile&)>& callback) {
  size_t cut = pattern.find_last_of("\\/");
  std::string directory, last;
  if (cut == std::string_view::npos) {
    // "C:*.txt" has no separator to cut at; it gives the directory "C:" and the pattern "*.txt".
    bool has_drive = pattern.size() >= 2 && pattern[1] == ':';
    directory = has_drive ? std::string(pattern.substr(0, 2)) : ".";
    last = std::string(pattern.substr(has_drive ? 2 : 0));
  } else {
    directory = std::string(pattern.substr(0, cut));
    last = std::string(pattern.substr(cut + 1));
    // The cut takes the separator away, but a root needs it: "C:\*.txt" leaves "C:", which on DOS
    // means the current directory of that drive, and becomes "C:\" again.
    if (directory.empty() || directory.back() == ':') directory += '\\';
  }
  std::vector<platform::DirEntry> entries;
  // Everything is asked for here, so that wildcard_matches alone decides which names fit.
  if (!platform::list_directory(directory, "*", entries)) return 0;
  int count = 0;
  for (const platform::DirEntry& e : entries) {
    if (e.name == "." || e.name == ".." || !wildcard_matches(last, e.name)) continue;
    ListedFile file;
    file.path = directory;
    if (file.path.back() != '\\' && file.path.back() != '/') file.path += '\\';
    file.path += e.name;
    file.is_directory = e.is_directory;
    file.size = e.size;
    file.modified = e.modified;
    callback(file);
    ++count;
  }
  return count;
}

std::vector<FolderListEntry> list_folder_directory(std::string_view directory, bool only_folders) {
  std::vector<FolderListEntry> out;
  std::string pattern(directory);
  pattern += "\\*";
  list_files(pattern, [&](const ListedFile& file) {
    if (file.is_directory) return;
    bool folder = begins_like_folder(file.path);
    if (only_folders && !folder) return;
    size_t cut = file.path.find_last_of("\\/");
    out.push_back({file.path.substr(cut + 1), folder});
  });
  std::sort(out.begin(), out.end(),
            [](const FolderListEntry& a, const FolderListEntry& b) { return a.name < b.name; });
  return out;
}

std::string folder_directory_text(const std::vector<FolderListEntry>& entries) {
  std::string text;
  int in_line = 0;
  for (const FolderListEntry& e : entries) {
    std::string shown = (e.is_folder ? "=" : " ") + e.name;
    // Only short names are padded; resizing without the test would cut longer ones to 14
    // characters.
    if (shown.size() < 14) shown.resize(14, ' ');
    text += shown + " ";
    if (++in_line == 5) {
      text += "\n";
      in_line = 0;
    }
  }
  // Seven entries give a line of five and a line of two, ended here. With exactly five the loop
  // has already ended the line, and no entries give an empty text.
  if (in_line != 0) text += "\n";
  return text;
}

}  // namespace orv
