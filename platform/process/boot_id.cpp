/*
 * Reads the kernel's boot id into a string and cuts off trailing newlines and blanks; a failed
 * open or read gives an empty string.
 */
#include "platform/process/boot_id.h"

#include <fcntl.h>
#include <unistd.h>

namespace platform {

std::string boot_id() {
  int fd = ::open("/proc/sys/kernel/random/boot_id", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  char text[64];
  ssize_t got = ::read(fd, text, sizeof text);
  ::close(fd);
  std::string id(text, got > 0 ? static_cast<size_t>(got) : 0);
  while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
  return id;
}

}  // namespace platform
