/*
 * Carries out file and directory operations by path, keeping no state between calls. Functions
 * that take DOS-style strings map them with system_path() and then make the system call, whose
 * errno is left for the caller. replace_file_contents() combines several of these steps with a
 * DosFile. The private directory functions work on native paths instead and share
 * own_directory_in(), which reuses a suitable directory or makes a new one.
 */
#include "platform/fs/dos_fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/fs/dos_file.h"
#include "platform/fs/dos_path.h"

namespace platform {

bool file_exists(std::string_view path) {
  std::string native;
  struct stat st;
  return system_path(path, native) && ::stat(native.c_str(), &st) == 0;
}

bool stat_file(std::string_view path, FileStat& st_r) {
  std::string native;
  struct stat st;
  if (!system_path(path, native) || ::stat(native.c_str(), &st) != 0) return false;
  st_r.is_directory = S_ISDIR(st.st_mode);
  st_r.size = static_cast<uint64_t>(st.st_size);
  st_r.modified = st.st_mtime;
  st_r.accessed = st.st_atime;
  st_r.changed = st.st_ctime;
  st_r.device = static_cast<uint64_t>(st.st_dev);
  st_r.inode = static_cast<uint64_t>(st.st_ino);
  st_r.mode = static_cast<unsigned>(st.st_mode & 07777);
  return true;
}

bool may_write_file(std::string_view path) {
  std::string native;
  struct stat st;
  if (!system_path(path, native) || ::stat(native.c_str(), &st) != 0) return false;
  if ((st.st_mode & 0222) == 0) {
    errno = EACCES;
    return false;
  }
  return ::access(native.c_str(), W_OK) == 0;
}

bool sync_directory_of(std::string_view path) {
  std::string native;
  if (!system_path(path, native)) return false;
  size_t slash = native.rfind('/');
  // "/a/b" gives "/a", "/a" gives "/", and a bare "a" gives ".".
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : native.substr(0, slash);
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

bool remove_file(std::string_view path) {
  std::string native;
  return system_path(path, native) && ::unlink(native.c_str()) == 0;
}

bool replace_file_contents(std::string_view path, std::string_view contents) {
  const std::string temp = std::string(path) + ".tmp";
  // A leftover from an earlier run would make the exclusive create fail.
  remove_file(temp);
  auto out = DosFile::create_exclusive(temp, true);
  if (!out) return false;
  // The data must be on disk before the rename, or a crash could leave the new name on an
  // incomplete file. The result is the temporary file itself, so it has mode 0600.
  bool ok = out->puts(contents) && out->sync();
  ok = out->close() && ok;
  if (ok) ok = rename_file(temp, path);
  if (!ok) remove_file(temp);
  return ok;
}

bool read_plain_file(std::string_view path, std::string& contents_r) {
  contents_r.clear();
  std::string native;
  if (!system_path(path, native)) return false;
  // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer. The type is then checked
  // on the open descriptor, so it is that of the very file being read.
  int fd = ::open(native.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool plain = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (!plain) errno = EINVAL;
  char buf[4096];
  ssize_t got = 0;
  while (plain && (got = ::read(fd, buf, sizeof buf)) > 0) contents_r.append(buf, size_t(got));
  int err = errno;
  ::close(fd);
  errno = err;
  return plain && got == 0;
}

bool rename_file(std::string_view from, std::string_view to) {
  // An existing target that differs only in case is the one replaced: "mail.txt" renames onto
  // "MAIL.TXT" when no exact match exists.
  std::string native_from, native_to;
  return system_path(from, native_from) && system_path(to, native_to) &&
         ::rename(native_from.c_str(), native_to.c_str()) == 0;
}

bool link_file(std::string_view from, std::string_view to) {
  std::string native, native_to;
  if (!system_path(from, native) || !system_path(to, native_to)) return false;
  struct stat st;
  if (::lstat(native.c_str(), &st) != 0) return false;
  if (!S_ISREG(st.st_mode)) {
    errno = EINVAL;
    return false;
  }
  return ::link(native.c_str(), native_to.c_str()) == 0;
}

bool make_directory(std::string_view path) {
  std::string native;
  if (!system_path(path, native)) return false;
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  if (::mkdir(native.c_str(), 0700) == 0) return true;
  if (errno != EEXIST) return false;
  struct stat st;
  if (::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
  // stat() may have changed errno, as with a dangling link, where it gives ENOENT.
  errno = EEXIST;
  return false;
}

bool truncate_file(std::string_view path, uint64_t size) {
  std::string native;
  return system_path(path, native) && ::truncate(native.c_str(), static_cast<off_t>(size)) == 0;
}

bool list_directory(std::string_view dir, std::string_view pattern, std::vector<DirEntry>& out_r) {
  std::string native;
  if (!system_path(dir, native)) return false;
  if (native.empty()) native = ".";
  DIR* d = opendir(native.c_str());
  if (d == nullptr) return false;
  std::string base = native.back() == '/' ? native : native + "/";
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    if (!dos_wildcard_match(pattern, name)) continue;
    DirEntry entry;
    entry.name = name;
    // A dangling link fails the stat() but is still listed, with size 0 and no directory flag.
    struct stat st;
    if (::stat((base + name).c_str(), &st) == 0) {
      entry.is_directory = S_ISDIR(st.st_mode);
      entry.size = static_cast<uint64_t>(st.st_size);
      entry.modified = st.st_mtime;
    }
    out_r.push_back(std::move(entry));
  }
  closedir(d);
  // readdir() gives no order. Entries already in out_r are kept and sorted along, and the byte
  // order puts "B" before "a".
  std::sort(out_r.begin(), out_r.end(),
            [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return true;
}

std::string current_directory() {
  std::string buf(4096, '\0');
  if (::getcwd(buf.data(), buf.size()) == nullptr) return ".";
  buf.resize(std::strlen(buf.c_str()));
  return buf;
}

// The current directory belongs to the whole process, so this shifts relative paths for its other
// threads too.
bool change_directory(std::string_view path) {
  std::string native;
  return system_path(path, native) && ::chdir(native.c_str()) == 0;
}

namespace {

// lstat() makes a link fail the directory test. Mode 0755 passes with others_may_read (mask 022)
// and fails without it (mask 077).
bool is_private_directory(const std::string& dir, bool others_may_read) {
  struct stat st;
  return ::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
         (st.st_mode & (others_may_read ? 022 : 077)) == 0;
}

// "orv-<uid>" in `parent`, mode 0700; one there that is not the user's private directory is
// left alone and a fresh one made beside it.
std::string own_directory_in(std::string parent) {
  while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
  std::string dir = parent + "/orv-" + std::to_string(getuid());
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return {};
  if (is_private_directory(dir, false)) return dir;
  // mkdtemp() fills in the X's in place and makes the directory with mode 0700. Each call that
  // gets here makes another one, so callers should keep the result.
  std::string fresh = dir + ".XXXXXX";
  if (mkdtemp(fresh.data()) == nullptr) return {};
  return fresh;
}

}  // namespace

std::string private_temp_directory() {
  const char* base = std::getenv("TMPDIR");
  return private_temp_directory(base != nullptr ? base : "");
}

std::string private_temp_directory(std::string_view tmpdir) {
  std::string dir =
      own_directory_in(!tmpdir.empty() && tmpdir[0] == '/' ? std::string(tmpdir) : "/tmp");
  // An empty result must stay empty: with the slash added, failure would read as the root
  // directory.
  return dir.empty() ? dir : dir + "/";
}

std::string private_directory_in(std::string_view parent_path) {
  std::string parent(parent_path);
  while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
  struct stat st;
  // The trailing slashes had to go first, because lstat() on "link/" would look at the link's
  // target.
  if (parent.empty() || ::lstat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
  // Names in a directory that no one else can write to cannot be taken or replaced by others.
  if (is_private_directory(parent, true)) return parent;
  // /tmp with mode 1777 is open to others, so uid 1000 gets "/tmp/orv-1000" when that name is free
  // or already suitable.
  return own_directory_in(parent);
}

std::string errno_name(int err) {
  const char* name = strerrorname_np(err);
  // An unknown number such as 9999 becomes "E9999".
  return name ? name : "E" + std::to_string(err);
}

std::string errno_description(int err) {
  const char* text = strerrordesc_np(err);
  return text ? text : "Unknown error " + std::to_string(err);
}

}  // namespace platform
