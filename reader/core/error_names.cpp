/*
 * Gives names and texts for error codes from a fixed table, with two ways in. error_name and
 * error_description use the code directly as a row number. The two functions ending in _of first
 * pass a system errno through table_code and ask the platform layer when no row fits.
 */
#include "reader/core/error_names.h"

#include <cerrno>
#include <cstdio>

#include "platform/fs/dos_fs.h"

namespace orv {

namespace {

struct ErrorText {
  const char* name;
  const char* description;
};
// The position of a row is its code, so a row put in or taken out in the middle would shift the
// meaning of those after it.
constexpr ErrorText table[] = {
    {"NOERROR", "No error status currently"},
    {"EPERM", "Not super-user"},
    {"ENOENT", "No such file or directory"},
    {"ESRCH", "No such process"},
    {"EINTR", "Interrupted system call"},
    {"EIO", "I/O error"},
    {"ENXIO", "No such device or address"},
    {"E2BIG", "Arg list too long"},
    {"ENOEXEC", "Exec format error"},
    {"EBADF", "Bad file number"},
    {"ECHILD", "No children"},
    {"EAGAIN", "No more processes"},
    {"ENOMEM", "Not enough core"},
    {"EACCES", "Permission denied"},
    {"EFAULT", "Bad address"},
    {"ENOTBLK", "Block device required"},
    {"EBUSY", "Mount device busy"},
    {"EEXIST", "File exists"},
    {"EXDEV", "Cross-device link"},
    {"ENODEV", "No such device"},
    {"ENOTDIR", "Not a directory"},
    {"EISDIR", "Is a directory"},
    {"EINVAL", "Invalid argument"},
    {"ENFILE", "File table overflow"},
    {"EMFILE", "Too many open files"},
    {"ENOTTY", "Not a typewriter"},
    {"ETXTBSY", "Text file busy"},
    {"EFBIG", "File too large"},
    {"ENOSPC", "No space left on device"},
    {"ESPIPE", "Illegal seek"},
    {"EROFS", "Read only file system"},
    {"EMLINK", "Too many links"},
    {"EPIPE", "Broken pipe"},
    {"EDOM", "Math arg out of domain of func"},
    {"ERANGE", "Math result not representable"},
    {"ENOMSG", "No message of desired type"},
    {"EIDRM", "Identifier removed"},
};
constexpr int table_size = sizeof table / sizeof table[0];

// The table code for a system errno, or -1 when the system's code has no row.
int table_code(int system_errno) {
  // Rows 0-34 are used directly only where ERANGE is 34, as on Linux. The last two rows have other
  // numbers there: ENOMSG is 42 and must be mapped to row 35. In turn, a Linux errno of 35 is
  // EDEADLK, not row 35, so it gives -1 and the platform's own name.
  if (system_errno >= 0 && system_errno <= ERANGE && ERANGE == 34) return system_errno;
  if (system_errno == ENOMSG) return 35;
  if (system_errno == EIDRM) return 36;
  return -1;
}

}  // namespace

std::string error_name(int code) {
  if (code >= 0 && code < table_size) return table[code].name;
  char buf[40];
  std::snprintf(buf, sizeof buf, "ERR-UNKNOWN (%d)", code);
  return buf;
}

std::string error_description(int code) {
  if (code >= 0 && code < table_size) return table[code].description;
  char buf[64];
  std::snprintf(buf, sizeof buf, "Unknown error - %d - No description", code);
  return buf;
}

std::string error_name_of(int system_errno) {
  // The -1 must be caught here; passed on to error_name, it would come out as "ERR-UNKNOWN (-1)".
  int code = table_code(system_errno);
  return code >= 0 ? error_name(code) : platform::errno_name(system_errno);
}

std::string error_description_of(int system_errno) {
  int code = table_code(system_errno);
  return code >= 0 ? error_description(code) : platform::errno_description(system_errno);
}

}  // namespace orv
