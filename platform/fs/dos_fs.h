#pragma once
// File-system calls on DOS-style path strings (mapped by native_path()).
//
// Contract: bool results are true on success; on failure errno is set, so callers can report
// "** %s - %s. **" lines from it.

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct FileStat {
  bool is_directory = false;
  uint64_t size = 0;
  time_t modified = 0;
  time_t accessed = 0;
  time_t changed = 0;
  // Which file it is (a file replaced by rename gets a new one) and its permission bits.
  uint64_t device = 0, inode = 0;
  unsigned mode = 0;
};

bool file_exists(std::string_view path);
bool stat_file(std::string_view path, FileStat& st_r);
bool remove_file(std::string_view path);
// Replaces an existing target in one step (the folder rewrite depends on that).
bool rename_file(std::string_view from, std::string_view to);
// Gives the plain file `from` a second name `to` (a hard link). Fails when `to` exists
// (EEXIST), when the two are on different file systems (EXDEV), and when `from` is a symbolic
// link or no plain file (EINVAL).
bool link_file(std::string_view from, std::string_view to);
bool make_directory(std::string_view path);  // true also when it already exists as a directory
bool truncate_file(std::string_view path, uint64_t size);
// The whole contents of a plain file, read without following a symbolic link in its place
// (a file another program leaves in a shared directory). False for a link or no plain file.
bool read_plain_file(std::string_view path, std::string& contents_r);
// True when the user may write the existing file `path` and it has a write bit at all (a file
// made read-only counts as such also for the superuser).
bool may_write_file(std::string_view path);
// Replaces the file `path` with `contents` (binary) as one step: written to "PATH.tmp" beside
// it, flushed to disk, then renamed over it; on failure the old file stays and no temporary
// file is left.
bool replace_file_contents(std::string_view path, std::string_view contents);
// Flushes the directory holding `path` to disk, so that a rename or removal in it lasts.
bool sync_directory_of(std::string_view path);

struct DirEntry {
  std::string name;
  bool is_directory = false;
  uint64_t size = 0;
  time_t modified = 0;
};
// The entries of `dir` whose names match the DOS wildcard `pattern`, sorted by name; "." and
// ".." are left out. False when the directory cannot be read.
bool list_directory(std::string_view dir, std::string_view pattern, std::vector<DirEntry>& out_r);

std::string current_directory();
bool change_directory(std::string_view path);

// The user's own directory for temporary files: "orv-<uid>" in $TMPDIR, else in /tmp, made
// mode 0700 when missing. One that is there but is not a directory of the user's own that only
// the user can enter (a link, another user's) is not used; a fresh one beside it is made
// instead. The native path, ending in '/'; empty when none could be made.
std::string private_temp_directory();
// The same with `tmpdir` standing for $TMPDIR (one not absolute, or empty, gives /tmp): for a
// caller that reads its environment from elsewhere than the process.
std::string private_temp_directory(std::string_view tmpdir);

// A directory in `parent` (a native path) that only the user can put files in: `parent`
// itself when it is a directory of the user's own, no link, that no one else may write to;
// else "orv-<uid>" in it, as private_temp_directory makes one. The native path without a
// trailing '/'; empty when `parent` is no directory (or a link to one) or none could be made.
std::string private_directory_in(std::string_view parent);

// Text of errno values, for the "** %s - %s. **" report lines: the symbolic name ("ENOENT") and
// the description ("No such file or directory").
std::string errno_name(int err);
std::string errno_description(int err);

}  // namespace platform
