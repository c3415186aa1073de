#include "platform/fs/mapped_file.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fs/dos_file.h"

namespace platform {

std::unique_ptr<MappedFile> MappedFile::map(const DosFile& file, int64_t offset, int64_t length) {
  if (offset < 0 || length < 0) {
    errno = EINVAL;
    return nullptr;
  }
  if (length == 0) return std::unique_ptr<MappedFile>(new MappedFile(nullptr, 0, "", 0));
  // mmap wants a page-aligned offset; the view starts inside the first page.
  const int64_t page = sysconf(_SC_PAGESIZE);
  const int64_t aligned = offset - offset % page;
  const size_t mapped = size_t(length + (offset - aligned));
  void* base = mmap(nullptr, mapped, PROT_READ, MAP_PRIVATE, file.fd(), off_t(aligned));
  if (base == MAP_FAILED) return nullptr;
  // Read once from front to back: let the kernel read well ahead.
  madvise(base, mapped, MADV_SEQUENTIAL);
  const char* data = static_cast<const char*>(base) + (offset - aligned);
  return std::unique_ptr<MappedFile>(new MappedFile(base, mapped, data, size_t(length)));
}

MappedFile::~MappedFile() {
  if (base_ != nullptr) munmap(base_, mapped_);
}

}  // namespace platform
