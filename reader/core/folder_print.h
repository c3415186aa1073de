#pragma once
// What the reader remembers of a folder file as it read it, to tell later whether another
// program only appended to it (new mail) or changed it otherwise (another reader rewrote it):
// which file it was, its size, and its first and last bytes up to that size.

#include <cstdint>
#include <string>

namespace orv {

struct FolderPrint {
  bool known = false;  // false: nothing remembered, only the size counts
  uint64_t device = 0, inode = 0;
  int64_t size = 0;
  std::string head, tail;  // the first 4 KiB and the last 64 KiB before `size`
};

// Of the first `size` bytes of the file `name`; not known when it cannot be read.
FolderPrint take_folder_print(const std::string& name, int64_t size);

enum class FolderChange { unchanged, grown, changed };
// How the file `name` (missing: empty) differs from `print`.
FolderChange folder_change_since(const std::string& name, const FolderPrint& print);

}  // namespace orv
